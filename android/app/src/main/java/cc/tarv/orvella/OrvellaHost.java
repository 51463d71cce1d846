package cc.tarv.orvella;

import android.app.Activity;
import android.content.ClipData;
import android.content.Context;
import android.content.Intent;
import android.content.SharedPreferences;
import android.content.pm.PackageManager;
import android.net.Uri;
import android.util.Log;
import androidx.core.content.FileProvider;
import cc.tarv.orvella.core.ShareRequest;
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

    // --- Sharing (engine/platform/HostShareService.h) ---------------------------------------

    /** The folders the engine keeps its pictures in (quiz cards in DCIM, AR photos). */
    static File[] pictureFolders(Context context) {
        File files = context.getFilesDir();
        return new File[] {new File(files, "DCIM"), new File(files, "Screenshot")};
    }

    /** The share sheet for one of the app's pictures; false when it cannot be offered. */
    public static boolean sharePicture(String path, String title, String text) {
        Activity current = activity.get();
        if (current == null) return false;
        ShareRequest request = ShareRequest.picture(path, pictureFolders(current), title, text);
        if (request == null) {
            Log.w(TAG, "refused to share a file that is not one of the app's pictures");
            return false;
        }
        Uri image;
        try {
            image = FileProvider.getUriForFile(
                    current, current.getPackageName() + ".files", request.picture);
        } catch (IllegalArgumentException notProvided) {
            Log.e(TAG, "the file provider does not hand out " + request.picture, notProvided);
            return false;
        }
        Intent send = new Intent(Intent.ACTION_SEND);
        send.setType(request.mimeType);
        send.putExtra(Intent.EXTRA_STREAM, image);
        send.putExtra(Intent.EXTRA_SUBJECT, request.subject);
        send.putExtra(Intent.EXTRA_TEXT, request.text);
        // The receiving app reads the picture through this grant, and the sheet shows it.
        send.setClipData(ClipData.newRawUri(request.subject, image));
        send.addFlags(Intent.FLAG_GRANT_READ_URI_PERMISSION);
        return showShareSheet(current, send, request.subject);
    }

    /**
     * The share sheet for a page link. The thumbnail is a remote picture, which the sheet
     * cannot show; receiving apps fetch the page's own preview.
     */
    public static boolean shareLink(String url, String thumbnailUrl, String title, String text) {
        Activity current = activity.get();
        if (current == null) return false;
        ShareRequest request = ShareRequest.link(url, title, text);
        if (request == null) return false;
        Intent send = new Intent(Intent.ACTION_SEND);
        send.setType(request.mimeType);
        send.putExtra(Intent.EXTRA_SUBJECT, request.subject);
        send.putExtra(Intent.EXTRA_TEXT, request.text);
        return showShareSheet(current, send, request.subject);
    }

    /** A web page in the system's browser (the terms and privacy pages); false when refused. */
    public static boolean openUrl(String url) {
        Activity current = activity.get();
        if (current == null || !ShareRequest.isWebUrl(url)) return false;
        Intent view = new Intent(Intent.ACTION_VIEW, Uri.parse(url));
        view.addCategory(Intent.CATEGORY_BROWSABLE);
        current.runOnUiThread(() -> {
            try {
                current.startActivity(view);
            } catch (android.content.ActivityNotFoundException none) {
                Log.w(TAG, "no browser on this device", none);
            }
        });
        return true;
    }

    private static boolean showShareSheet(Activity current, Intent send, String title) {
        current.runOnUiThread(() -> {
            try {
                current.startActivity(Intent.createChooser(send, title));
            } catch (android.content.ActivityNotFoundException none) {
                Log.w(TAG, "no app can receive the share", none);
            }
        });
        return true;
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
