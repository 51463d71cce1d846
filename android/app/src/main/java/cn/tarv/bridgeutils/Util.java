package cn.tarv.bridgeutils;

import android.app.DownloadManager;
import android.content.Context;
import android.content.Intent;
import android.content.pm.PackageInfo;
import android.database.Cursor;
import android.net.Uri;
import android.os.StatFs;
import android.provider.Settings;
import android.util.Log;
import androidx.core.content.FileProvider;
import cc.tarv.orvella.OrvellaNative;
import cc.tarv.orvella.core.DownloadProgress;
import java.io.File;
import java.nio.charset.StandardCharsets;
import java.security.MessageDigest;

/**
 * The host utility class the engine calls (src/platform/HostCalls.h): device id, folder sizes,
 * free space, and the app-package download and install hand-over.
 */
public final class Util {
    private static final String TAG = "Util";
    private static volatile Context context;

    private Util() {}

    /** Called by the activity before the engine starts. */
    public static void init(Context app) {
        context = app.getApplicationContext();
    }

    /**
     * A stable id of this device for this app: a hash of ANDROID_ID (already per app signing key
     * since Android 8) with an app prefix, so the system's id itself is never sent anywhere.
     */
    public static String getUniqueId() {
        String androidId = context == null ? null
                : Settings.Secure.getString(context.getContentResolver(), Settings.Secure.ANDROID_ID);
        if (androidId == null) androidId = "unknown";
        try {
            byte[] hash = MessageDigest.getInstance("SHA-256")
                    .digest(("orvella-device:" + androidId).getBytes(StandardCharsets.UTF_8));
            StringBuilder hex = new StringBuilder();
            for (int i = 0; i < 16; i++) hex.append(String.format("%02x", hash[i]));
            return hex.toString();
        } catch (Exception impossible) {
            return androidId;
        }
    }

    /** Kilobytes of the files below path. */
    public static float getFolderSize(String path) {
        return (float) (bytesBelow(new File(path)) / 1024.0);
    }

    private static long bytesBelow(File file) {
        if (file.isFile()) return file.length();
        long total = 0;
        File[] children = file.listFiles();
        if (children == null) return 0;
        for (File child : children) total += bytesBelow(child);
        return total;
    }

    /** Free bytes of the file system holding path. */
    public static long getAvailSpace(String path) {
        try {
            return new StatFs(path).getAvailableBytes();
        } catch (IllegalArgumentException missing) {
            return 0;
        }
    }

    /**
     * Downloads the app package and hands it to the system installer. Progress goes to
     * object.method as "0".."100"; "-1" when the download fails or the package is refused.
     * Only https is fetched, and only a package of this app's name is handed on; the system
     * installer then requires it to carry this app's signature, so nothing else can replace us.
     */
    public static void downApkInstall(String url, String object, String method) {
        Context app = context;
        if (app == null || url == null || !url.startsWith("https://")) {
            OrvellaNative.trySendMessage(object, method, "-1");
            return;
        }
        new Thread(() -> download(app, url, object, method), "orvella-apk").start();
    }

    private static void download(Context app, String url, String object, String method) {
        DownloadManager manager = (DownloadManager) app.getSystemService(Context.DOWNLOAD_SERVICE);
        File target = new File(app.getExternalFilesDir(null), "update.apk");
        if (target.exists() && !target.delete()) Log.w(TAG, "could not remove the old package");
        long id = manager.enqueue(new DownloadManager.Request(Uri.parse(url))
                .setDestinationUri(Uri.fromFile(target))
                .setNotificationVisibility(DownloadManager.Request.VISIBILITY_VISIBLE));
        String last = "";
        while (true) {
            int status;
            long done;
            long total;
            try (Cursor row = manager.query(new DownloadManager.Query().setFilterById(id))) {
                if (row == null || !row.moveToFirst()) break;
                status = row.getInt(row.getColumnIndexOrThrow(DownloadManager.COLUMN_STATUS));
                done = row.getLong(row.getColumnIndexOrThrow(DownloadManager.COLUMN_BYTES_DOWNLOADED_SO_FAR));
                total = row.getLong(row.getColumnIndexOrThrow(DownloadManager.COLUMN_TOTAL_SIZE_BYTES));
            }
            String percent = DownloadProgress.percentText(done, total);
            if (!percent.equals(last)) {
                OrvellaNative.trySendMessage(object, method, percent);
                last = percent;
            }
            if (status == DownloadManager.STATUS_SUCCESSFUL) {
                install(app, target, object, method);
                return;
            }
            if (status == DownloadManager.STATUS_FAILED) break;
            try {
                Thread.sleep(500);
            } catch (InterruptedException stop) {
                Thread.currentThread().interrupt();
                break;
            }
        }
        OrvellaNative.trySendMessage(object, method, "-1");
    }

    private static void install(Context app, File apk, String object, String method) {
        PackageInfo info = app.getPackageManager().getPackageArchiveInfo(apk.getPath(), 0);
        if (info == null || !app.getPackageName().equals(info.packageName)) {
            Log.e(TAG, "the downloaded package is not this app's; not installed");
            OrvellaNative.trySendMessage(object, method, "-1");
            return;
        }
        Uri uri = FileProvider.getUriForFile(app, app.getPackageName() + ".files", apk);
        Intent install = new Intent(Intent.ACTION_VIEW)
                .setDataAndType(uri, "application/vnd.android.package-archive")
                .addFlags(Intent.FLAG_GRANT_READ_URI_PERMISSION | Intent.FLAG_ACTIVITY_NEW_TASK);
        app.startActivity(install);
    }
}
