package cc.tarv.orvellaplugin;

import cc.tarv.orvella.Recorder;

public final class MainActivity {
    private MainActivity() {}

    public static void openLink(String link) {
        Recorder.record("openLink " + link);
    }
}
