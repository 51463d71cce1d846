package cc.tarv.orvella;

import java.util.HashSet;
import java.util.Set;

/**
 * The JVM test double of the host activity's static entries. A request is answered through the
 * natives as the activity does after the system dialog: granted unless the name says DENIED.
 */
public final class OrvellaHost {
    private static final Set<String> granted = new HashSet<>();

    private OrvellaHost() {}

    public static synchronized boolean hasPermission(String permission) {
        Recorder.record("hasPermission " + permission);
        return granted.contains(permission);
    }

    public static void requestPermission(String permission) {
        Recorder.record("requestPermission " + permission);
        boolean answer = !permission.contains("DENIED");
        synchronized (OrvellaHost.class) {
            if (answer) granted.add(permission);
        }
        OrvellaNative.permissionResult(permission, answer);
    }

    private static final java.util.Map<String, String> secrets = new java.util.HashMap<>();

    public static synchronized boolean storeSecret(String key, String value) {
        secrets.put(key, value);
        return true;
    }

    public static synchronized String loadSecret(String key) {
        return secrets.get(key);
    }

    public static synchronized boolean eraseSecret(String key) {
        return secrets.remove(key) != null;
    }

    public static boolean startCamera(int width, int height) {
        Recorder.record("startCamera " + width + "x" + height);
        return true;
    }

    public static void stopCamera() {
        Recorder.record("stopCamera");
    }

    public static void engineReady() {
        Recorder.record("engineReady");
    }

    /** Opens "the sheet" for a picture unless its path says REFUSED, as the host's checks do. */
    public static boolean sharePicture(String path, String title, String text) {
        Recorder.record("sharePicture " + path + " " + title + " " + text);
        return !path.contains("REFUSED");
    }

    public static boolean openUrl(String url) {
        Recorder.record("openUrl " + url);
        return url.startsWith("https://");
    }

    public static boolean shareLink(String url, String thumbnailUrl, String title, String text) {
        Recorder.record("shareLink " + url + " " + thumbnailUrl + " " + title + " " + text);
        if (url.contains("THROW")) throw new IllegalStateException("the share sheet broke");
        return true;
    }
}
