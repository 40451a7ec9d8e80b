package quelt.fakegame;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.List;
import java.util.Properties;
import java.util.TreeSet;

/**
 * Stands in for the game client in tests: records what a launch passed to it and exits.
 * Writes "fakegame-record.json" into the folder named by --gameDir (the working folder without one).
 */
public final class FakeGame {
    private FakeGame() {}

    public static void main(String[] args) throws IOException {
        String gameDir = ".";
        for (int i = 0; i + 1 < args.length; i++) {
            if (args[i].equals("--gameDir")) gameDir = args[i + 1];
        }
        StringBuilder out = new StringBuilder("{\n");
        field(out, "mainClass", FakeGame.class.getName()).append(",\n");
        field(out, "classpath", System.getProperty("java.class.path", "")).append(",\n");
        field(out, "javaHome", System.getProperty("java.home", "")).append(",\n");
        field(out, "workingDirectory", Paths.get("").toAbsolutePath().toString()).append(",\n");
        out.append("  \"args\": ");
        list(out, List.of(args)).append(",\n");
        out.append("  \"jvmArguments\": ");
        list(out, java.lang.management.ManagementFactory.getRuntimeMXBean().getInputArguments()).append(",\n");
        out.append("  \"properties\": {");
        Properties properties = System.getProperties();
        boolean first = true;
        for (String name : new TreeSet<>(properties.stringPropertyNames())) {
            out.append(first ? "\n    " : ",\n    ");
            first = false;
            quote(out, name).append(": ");
            quote(out, properties.getProperty(name));
        }
        out.append("\n  }\n}\n");
        Path dir = Paths.get(gameDir);
        Files.createDirectories(dir);
        Files.write(dir.resolve("fakegame-record.json"), out.toString().getBytes(StandardCharsets.UTF_8));
    }

    private static StringBuilder field(StringBuilder out, String name, String value) {
        out.append("  ");
        quote(out, name).append(": ");
        return quote(out, value);
    }

    private static StringBuilder list(StringBuilder out, List<String> values) {
        out.append('[');
        for (int i = 0; i < values.size(); i++) {
            if (i > 0) out.append(", ");
            quote(out, values.get(i));
        }
        return out.append(']');
    }

    private static StringBuilder quote(StringBuilder out, String text) {
        out.append('"');
        for (char c : text.toCharArray()) {
            switch (c) {
                case '"': out.append("\\\""); break;
                case '\\': out.append("\\\\"); break;
                case '\n': out.append("\\n"); break;
                case '\r': out.append("\\r"); break;
                case '\t': out.append("\\t"); break;
                default:
                    if (c < 0x20) out.append(String.format("\\u%04x", (int) c));
                    else out.append(c);
            }
        }
        return out.append('"');
    }
}
