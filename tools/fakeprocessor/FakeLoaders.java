package quelt.fakeloader;

/**
 * Stand-ins for the mod loaders' entry points in tests. Each notes its own name in the system
 * property "quelt.loader.mainClass", then hands over to the fake game, which records the launch.
 */
final class LoaderMain {
    private LoaderMain() {}

    static void run(Class<?> loader, String[] args) throws Exception {
        System.setProperty("quelt.loader.mainClass", loader.getName());
        quelt.fakegame.FakeGame.main(args);
    }
}

final class FabricKnot {
    public static void main(String[] args) throws Exception { LoaderMain.run(FabricKnot.class, args); }
}

final class QuiltKnot {
    public static void main(String[] args) throws Exception { LoaderMain.run(QuiltKnot.class, args); }
}

final class ForgeBootstrap {
    public static void main(String[] args) throws Exception { LoaderMain.run(ForgeBootstrap.class, args); }
}

final class NeoForgeBootstrap {
    public static void main(String[] args) throws Exception { LoaderMain.run(NeoForgeBootstrap.class, args); }
}

final class LegacyForgeLaunch {
    public static void main(String[] args) throws Exception { LoaderMain.run(LegacyForgeLaunch.class, args); }
}
