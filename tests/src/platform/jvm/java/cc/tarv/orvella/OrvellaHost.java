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

    public static void share(String imagePath, String text) {
        Recorder.record("share " + imagePath + " " + text);
    }
}
