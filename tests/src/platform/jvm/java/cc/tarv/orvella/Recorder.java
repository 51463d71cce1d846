package cc.tarv.orvella;

import java.util.ArrayList;
import java.util.List;

/** What the host doubles saw, and host-side actions the native test triggers. */
public final class Recorder {
    private static final List<String> calls = new ArrayList<>();
    private static String lastThread = "";

    private Recorder() {}

    public static synchronized void record(String call) {
        calls.add(call);
        lastThread = Thread.currentThread().getName();
    }

    /** The calls so far, one per line; clears them. */
    public static synchronized String takeCalls() {
        String out = String.join("\n", calls);
        calls.clear();
        return out;
    }

    public static synchronized String lastThread() {
        return lastThread;
    }

    /** How many live Java threads carry this name (a native thread attached shows as one). */
    public static int liveThreadsNamed(String name) {
        int count = 0;
        for (Thread t : Thread.getAllStackTraces().keySet()) {
            if (t.getName().equals(name) && t.isAlive()) count++;
        }
        return count;
    }

    /** liveThreadsNamed("orvella-native") as text, for the native test's string helper. */
    public static String liveThreadsNamedNative() {
        return Integer.toString(liveThreadsNamed("orvella-native"));
    }

    /** A host message sent from a Java thread of the host's own, as the activity's threads do. */
    public static void sendFromHostThread(String object, String method, String text)
            throws InterruptedException {
        Thread sender = new Thread(() -> OrvellaNative.sendMessage(object, method, text), "host-ui");
        sender.start();
        sender.join();
    }

    /** One camera frame of the given size whose bytes count up from 0. */
    public static void sendCameraFrame(int width, int height, int bufferLength) {
        byte[] luma = new byte[bufferLength];
        for (int i = 0; i < luma.length; i++) luma[i] = (byte) i;
        OrvellaNative.cameraFrame(width, height, 123_456_789L, luma);
    }
}
