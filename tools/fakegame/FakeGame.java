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
 * Stands in for the game client in tests: records what a launch passed to it, then behaves as
 * the word in "fakegame-mode.txt" of the game folder asks (none: prints a line and exits 0):
 * "tokens" prints its access token in several forms, "linger" starts a child and prints a line
 * every 100 ms until killed, "crash" writes a crash report and exits 1, "fail" prints an error
 * line and exits 3. Writes "fakegame-record.json" into the folder named by --gameDir (the
 * working folder without one); "linger" also writes "fakegame-pids.txt" (its own pid and its
 * child's).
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
        Path modeFile = dir.resolve("fakegame-mode.txt");
        String mode = Files.exists(modeFile) ? new String(Files.readAllBytes(modeFile), StandardCharsets.UTF_8).trim() : "";
        behave(mode, dir, argument(args, "--accessToken"));
    }

    private static String argument(String[] args, String flag) {
        for (int i = 0; i + 1 < args.length; i++) {
            if (args[i].equals(flag)) return args[i + 1];
        }
        return "";
    }

    private static void behave(String mode, Path dir, String token) throws IOException {
        System.out.println("[main/INFO]: Fake game started");
        switch (mode) {
            case "tokens":
                System.out.println("[main/INFO]: Session token " + token + " in use");
                System.out.println("[main/INFO]: Launch arguments: --username Player --accessToken " + token + " --version x");
                System.err.println("[main/WARN]: Auth answer {\"access_token\": \"" + token + "\"}");
                System.out.println("[main/INFO]: Done");
                System.exit(0);
                break;
            case "linger":
                Process child = new ProcessBuilder("sleep", "600").redirectOutput(ProcessBuilder.Redirect.DISCARD)
                        .redirectError(ProcessBuilder.Redirect.DISCARD).start();
                Files.write(dir.resolve("fakegame-pids.txt"),
                        (ProcessHandle.current().pid() + " " + child.pid() + "\n").getBytes(StandardCharsets.UTF_8));
                for (long tick = 0; ; tick++) {
                    System.out.println("[main/INFO]: tick " + tick);
                    System.out.flush();
                    try {
                        Thread.sleep(100);
                    } catch (InterruptedException e) {
                        return;
                    }
                }
            case "crash":
                System.err.println("[Render thread/ERROR]: Reported exception thrown!");
                Path reports = dir.resolve("crash-reports");
                Files.createDirectories(reports);
                String report = "---- Minecraft Crash Report ----\n// Oops.\n\nTime: 2026-01-01 12:00:00\n"
                        + "Description: Rendering overlay\n\njava.lang.IllegalStateException: Fake renderer failed\n"
                        + "\tat quelt.fakegame.FakeGame.main(FakeGame.java:1)\n";
                Files.write(reports.resolve("crash-" + System.nanoTime() + "-client.txt"), report.getBytes(StandardCharsets.UTF_8));
                System.exit(1);
                break;
            case "fail":
                System.out.println("[main/ERROR]: Failed to load level: disk full");
                System.out.println("[main/INFO]: Stopping!");
                System.exit(3);
                break;
            default:
                System.exit(0);
        }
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
