package cn.tarv.bridgeutils;

import cc.tarv.orvella.Recorder;

/** The JVM test double of the host's Util class: the same static signatures, recorded calls. */
public final class Util {
    private Util() {}

    public static String getUniqueId() {
        Recorder.record("getUniqueId");
        return "设备-🦖-42";
    }

    public static float getFolderSize(String path) {
        Recorder.record("getFolderSize " + path);
        if (path.equals("/throw")) {
            throw new IllegalStateException("no such folder: " + path);
        }
        return 1.5f * path.length();
    }

    public static long getAvailSpace(String path) {
        Recorder.record("getAvailSpace " + path);
        return 5_000_000_000L;
    }

    public static void downApkInstall(String url, String object, String method) {
        Recorder.record("downApkInstall " + url + " " + object + " " + method);
    }
}
