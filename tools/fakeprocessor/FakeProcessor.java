package quelt.fakeprocessor;

import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.HashMap;
import java.util.Map;

/**
 * Stands in for an installer processor in tests: checks what the installer passed it and writes
 * its output through a class of another jar, so a missing classpath entry fails the run.
 * Arguments: --side client --input game.jar --patch data-file --output file [--fail].
 */
public final class FakeProcessor {
    private FakeProcessor() {}

    public static void main(String[] args) throws Exception {
        Map<String, String> options = new HashMap<>();
        for (int i = 0; i < args.length; i++) {
            if (args[i].equals("--fail")) {
                System.err.println("java.lang.IllegalStateException: patch does not apply to this game jar");
                System.exit(3);
            }
            if (args[i].startsWith("--") && i + 1 < args.length) options.put(args[i], args[++i]);
        }
        if (!"client".equals(options.get("--side"))) fail(4, "expected --side client, got " + options.get("--side"));
        Path input = Paths.get(require(options, "--input"));
        byte[] head = Files.readAllBytes(input);
        if (head.length < 2 || head[0] != 'P' || head[1] != 'K') fail(5, "input is not a jar: " + input);
        quelt.fakeprocessor.lib.Copier.copy(Paths.get(require(options, "--patch")), Paths.get(require(options, "--output")));
        System.out.println("patched " + input.getFileName());
    }

    private static String require(Map<String, String> options, String name) {
        String value = options.get(name);
        if (value == null) fail(2, "missing " + name);
        return value;
    }

    private static void fail(int code, String message) {
        System.err.println(message);
        System.exit(code);
    }
}
