package cc.tarv.orvella;

/**
 * The engine's entry points for the host. The engine registers these natives when its host
 * bridge starts; until then (and after it stops) a call would throw UnsatisfiedLinkError, so the
 * host goes through the try* forms wherever the engine may not be up (or no longer is).
 */
public final class OrvellaNative {
    private OrvellaNative() {}

    /** A message to the scene object {@code object}: its method {@code method} gets {@code text}. */
    public static native void sendMessage(String object, String method, String text);

    /** The user's answer to a runtime permission request. */
    public static native void permissionResult(String permission, boolean granted);

    /** One camera frame's grey (Y) plane, width * height bytes, for the AR screens. */
    public static native void cameraFrame(int width, int height, long timestampNs, byte[] luma);

    /** sendMessage, answering false instead of throwing while the engine is not running. */
    public static boolean trySendMessage(String object, String method, String text) {
        try {
            sendMessage(object, method, text);
            return true;
        } catch (UnsatisfiedLinkError notYetRegistered) {
            return false;
        }
    }

    public static boolean tryPermissionResult(String permission, boolean granted) {
        try {
            permissionResult(permission, granted);
            return true;
        } catch (UnsatisfiedLinkError notYetRegistered) {
            return false;
        }
    }

    public static boolean tryCameraFrame(int width, int height, long timestampNs, byte[] luma) {
        try {
            cameraFrame(width, height, timestampNs, luma);
            return true;
        } catch (UnsatisfiedLinkError notYetRegistered) {
            return false;
        }
    }
}
