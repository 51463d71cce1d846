package cc.tarv.orvella;

import android.app.NativeActivity;
import android.content.Intent;
import android.os.Bundle;
import cc.tarv.orvella.core.HostJson;
import cc.tarv.orvella.core.LaunchExtras;
import java.util.HashMap;
import java.util.Map;

/**
 * The app's activity: hosts the engine's native library (the engine draws into the native
 * window), hands intents to the engine as host messages, and answers permission requests.
 *
 * Intents: a direct launch (extras, see LaunchExtras) goes to "GameManager".InitMessage; the voice
 * assistant's user id (extra "userId" from the assistant's intent) goes to
 * "AndroidManager".handleIntent as {"userInfo":{"userId":…}}. An intent that arrives before the
 * engine has registered its natives is kept and sent once the engine asks for it
 * (deliverPendingIntent, called from the engine's start-up through the host class).
 */
public class OrvellaActivity extends NativeActivity {
    static final String EXTRA_VOICE_USER_ID = "userId";
    static final String VOICE_TARGET = "AndroidManager";

    private Intent pendingIntent;

    static {
        System.loadLibrary("orvella");
    }

    @Override
    protected void onCreate(Bundle savedInstanceState) {
        super.onCreate(savedInstanceState);
        cn.tarv.bridgeutils.Util.init(this);
        OrvellaHost.attach(this);
        if (savedInstanceState == null) {
            pendingIntent = getIntent();
            deliverPendingIntent();
        }
    }

    @Override
    protected void onNewIntent(Intent intent) {
        super.onNewIntent(intent);
        setIntent(intent);
        pendingIntent = intent;
        deliverPendingIntent();
    }

    @Override
    protected void onDestroy() {
        OrvellaHost.detach(this);
        CameraFrames.stop();
        super.onDestroy();
    }

    /** Sends the kept intent's messages if the engine is up; keeps it otherwise. */
    void deliverPendingIntent() {
        if (pendingIntent == null) return;
        Map<String, String> extras = stringExtras(pendingIntent);
        String launch = LaunchExtras.launchMessage(extras);
        String userId = extras.get(EXTRA_VOICE_USER_ID);
        boolean sent = true;
        if (launch != null) {
            sent = OrvellaNative.trySendMessage(
                    LaunchExtras.TARGET_OBJECT, LaunchExtras.TARGET_METHOD, launch);
        }
        if (sent && userId != null && !userId.isEmpty()) {
            sent = OrvellaNative.trySendMessage(
                    VOICE_TARGET, "handleIntent", HostJson.userInfoMessage(userId));
        }
        if (sent) pendingIntent = null;
    }

    @Override
    public void onRequestPermissionsResult(int requestCode, String[] permissions, int[] results) {
        super.onRequestPermissionsResult(requestCode, permissions, results);
        for (int i = 0; i < permissions.length && i < results.length; i++) {
            OrvellaNative.tryPermissionResult(
                    permissions[i], results[i] == android.content.pm.PackageManager.PERMISSION_GRANTED);
        }
    }

    private static Map<String, String> stringExtras(Intent intent) {
        Map<String, String> out = new HashMap<>();
        Bundle extras = intent != null ? intent.getExtras() : null;
        if (extras == null) return out;
        for (String key : extras.keySet()) {
            Object value = extras.get(key);
            if (value instanceof String) out.put(key, (String) value);
        }
        return out;
    }
}
