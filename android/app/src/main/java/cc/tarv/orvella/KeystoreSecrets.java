package cc.tarv.orvella;

import android.security.keystore.KeyGenParameterSpec;
import android.security.keystore.KeyProperties;
import cc.tarv.orvella.core.SealedSecret;
import java.security.KeyStore;
import javax.crypto.KeyGenerator;
import javax.crypto.SecretKey;

/**
 * The AES key of the app's secrets, made in and kept by the Android keystore: it never exists
 * outside the keystore, so a copy of the app's files (a backup, another device) cannot open them.
 */
final class KeystoreSecrets {
    private static final String KEYSTORE = "AndroidKeyStore";
    private static final String ALIAS = "orvella.login";

    private KeystoreSecrets() {}

    static String seal(String value) throws Exception {
        return SealedSecret.seal(key(), value);
    }

    static String open(String stored) {
        if (stored == null) return null;
        try {
            return SealedSecret.open(key(), stored);
        } catch (Exception keystoreUnavailable) {
            return null;
        }
    }

    private static synchronized SecretKey key() throws Exception {
        KeyStore store = KeyStore.getInstance(KEYSTORE);
        store.load(null);
        if (store.getKey(ALIAS, null) instanceof SecretKey) {
            return (SecretKey) store.getKey(ALIAS, null);
        }
        KeyGenerator generator = KeyGenerator.getInstance(KeyProperties.KEY_ALGORITHM_AES, KEYSTORE);
        generator.init(new KeyGenParameterSpec.Builder(
                        ALIAS, KeyProperties.PURPOSE_ENCRYPT | KeyProperties.PURPOSE_DECRYPT)
                .setBlockModes(KeyProperties.BLOCK_MODE_GCM)
                .setEncryptionPaddings(KeyProperties.ENCRYPTION_PADDING_NONE)
                .setKeySize(256)
                .build());
        return generator.generateKey();
    }
}
