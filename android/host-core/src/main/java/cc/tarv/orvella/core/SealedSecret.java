package cc.tarv.orvella.core;

import java.nio.ByteBuffer;
import java.nio.charset.StandardCharsets;
import java.security.GeneralSecurityException;
import java.util.Base64;
import javax.crypto.Cipher;
import javax.crypto.SecretKey;
import javax.crypto.spec.GCMParameterSpec;

/**
 * A secret sealed with AES-GCM for storage in the app's preferences: "1:" + Base64(iv, sealed
 * text and tag). On a device the key lives in the Android keystore and never leaves it; this
 * class only frames the value, so it runs on any JVM. Opening a value that was altered, cut or
 * sealed under another key answers null: the caller treats it as no secret (the user logs in
 * again) instead of failing.
 */
public final class SealedSecret {
    private static final String PREFIX = "1:";
    private static final String CIPHER = "AES/GCM/NoPadding";
    private static final int TAG_BITS = 128;
    private static final int IV_BYTES = 12;

    private SealedSecret() {}

    /** The key's cipher picks the IV (the Android keystore insists on choosing its own). */
    public static String seal(SecretKey key, String secret) throws GeneralSecurityException {
        Cipher cipher = Cipher.getInstance(CIPHER);
        cipher.init(Cipher.ENCRYPT_MODE, key);
        byte[] iv = cipher.getIV();
        if (iv == null || iv.length != IV_BYTES) {
            throw new GeneralSecurityException("unexpected GCM IV length");
        }
        byte[] sealed = cipher.doFinal(secret.getBytes(StandardCharsets.UTF_8));
        ByteBuffer out = ByteBuffer.allocate(iv.length + sealed.length).put(iv).put(sealed);
        return PREFIX + Base64.getEncoder().encodeToString(out.array());
    }

    public static String open(SecretKey key, String stored) {
        if (stored == null || !stored.startsWith(PREFIX)) return null;
        try {
            byte[] bytes = Base64.getDecoder().decode(stored.substring(PREFIX.length()));
            if (bytes.length < IV_BYTES + TAG_BITS / 8) return null;
            Cipher cipher = Cipher.getInstance(CIPHER);
            cipher.init(Cipher.DECRYPT_MODE, key, new GCMParameterSpec(TAG_BITS, bytes, 0, IV_BYTES));
            byte[] plain = cipher.doFinal(bytes, IV_BYTES, bytes.length - IV_BYTES);
            return new String(plain, StandardCharsets.UTF_8);
        } catch (IllegalArgumentException | GeneralSecurityException unreadable) {
            return null;
        }
    }
}
