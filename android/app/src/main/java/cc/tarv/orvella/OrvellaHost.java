package cc.tarv.orvella;

import android.app.Activity;
import android.content.Context;
import android.content.Intent;
import android.content.SharedPreferences;
import android.content.pm.PackageManager;
import android.net.Uri;
import android.util.Log;
import androidx.core.content.FileProvider;
import java.io.File;
import java.lang.ref.WeakReference;

/**
 * The activity's static entries the engine calls through JNI (engine/jni/JniHostBridge.h):
 * permissions, sharing, the keystore's secret store, and the camera for the AR screens. Each
 * entry may be called from an engine thread; UI work goes to the activity's UI thread.
 */
public final class OrvellaHost {
    private static final String TAG = "OrvellaHost";
    private static final String SECRETS = "orvella.secrets";
    private static final int PERMISSION_REQUEST = 0x0A11;
    private static volatile WeakReference<Activity> activity = new WeakReference<>(null);

    private OrvellaHost() {}

    static void attach(Activity current) {
        activity = new WeakReference<>(current);
    }

    static void detach(Activity current) {
        if (activity.get() == current) activity = new WeakReference<>(null);
    }

    static Context context() {
        Activity current = activity.get();
        return current != null ? current.getApplicationContext() : null;
    }

    public static boolean hasPermission(String permission) {
        Context context = context();
        return context != null
                && context.checkSelfPermission(permission) == PackageManager.PERMISSION_GRANTED;
    }

    /** Shows the system's dialog; the answer arrives in onRequestPermissionsResult. */
    public static void requestPermission(String permission) {
        Activity current = activity.get();
        if (current == null) {
            OrvellaNative.tryPermissionResult(permission, false);
            return;
        }
        if (hasPermission(permission)) {
            OrvellaNative.tryPermissionResult(permission, true);
            return;
        }
        current.runOnUiThread(
                () -> current.requestPermissions(new String[] {permission}, PERMISSION_REQUEST));
    }

    /** The system share sheet for a picture in the app's files and its caption. */
    public static void share(String imagePath, String text) {
        Activity current = activity.get();
        if (current == null) return;
        current.runOnUiThread(() -> {
            Intent send = new Intent(Intent.ACTION_SEND);
            send.putExtra(Intent.EXTRA_TEXT, text);
            if (imagePath != null && !imagePath.isEmpty()) {
                Uri image = FileProvider.getUriForFile(
                        current, current.getPackageName() + ".files", new File(imagePath));
                send.setType("image/png");
                send.putExtra(Intent.EXTRA_STREAM, image);
                send.addFlags(Intent.FLAG_GRANT_READ_URI_PERMISSION);
            } else {
                send.setType("text/plain");
            }
            current.startActivity(Intent.createChooser(send, null));
        });
    }

    // --- The login secret, sealed under a key of the Android keystore ---------------------

    public static boolean storeSecret(String key, String value) {
        SharedPreferences prefs = secrets();
        if (prefs == null) return false;
        try {
            return prefs.edit().putString(key, KeystoreSecrets.seal(value)).commit();
        } catch (Exception failure) {
            Log.e(TAG, "could not seal a secret", failure);
            return false;
        }
    }

    /** The secret, or null when there is none or it cannot be opened (the key was reset). */
    public static String loadSecret(String key) {
        SharedPreferences prefs = secrets();
        return prefs == null ? null : KeystoreSecrets.open(prefs.getString(key, null));
    }

    public static boolean eraseSecret(String key) {
        SharedPreferences prefs = secrets();
        return prefs != null && prefs.contains(key) && prefs.edit().remove(key).commit();
    }

    private static SharedPreferences secrets() {
        Context context = context();
        return context == null ? null : context.getSharedPreferences(SECRETS, Context.MODE_PRIVATE);
    }

    // --- The camera for the AR screens ---------------------------------------------------

    public static boolean startCamera(int width, int height) {
        Context context = context();
        return context != null && hasPermission(android.Manifest.permission.CAMERA)
                && CameraFrames.start(context, width, height);
    }

    public static void stopCamera() {
        CameraFrames.stop();
    }

    /** The engine calls this once its bridge is up: an intent that came earlier is sent now. */
    public static void engineReady() {
        Activity current = activity.get();
        if (current instanceof OrvellaActivity) {
            current.runOnUiThread(((OrvellaActivity) current)::deliverPendingIntent);
        }
    }
}
