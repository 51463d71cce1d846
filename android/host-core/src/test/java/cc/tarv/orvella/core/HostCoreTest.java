package cc.tarv.orvella.core;

import java.util.HashMap;
import java.util.Map;
import javax.crypto.KeyGenerator;
import javax.crypto.SecretKey;

/** The host's pure-Java helpers on a plain JVM (no test library here): exits 1 on a failure. */
public final class HostCoreTest {
    private static int failures = 0;

    private static void check(boolean ok, String what) {
        if (!ok) {
            failures++;
            System.err.println("FAILED: " + what);
        }
    }

    private static void equal(Object expected, Object actual, String what) {
        check(expected == null ? actual == null : expected.equals(actual),
                what + ": expected <" + expected + "> got <" + actual + ">");
    }

    private static Map<String, String> extras(String... pairs) {
        Map<String, String> out = new HashMap<>();
        for (int i = 0; i + 1 < pairs.length; i += 2) out.put(pairs[i], pairs[i + 1]);
        return out;
    }

    static void launchExtras() {
        equal("ModelPanel_c1_m2", LaunchExtras.launchMessage(extras("initMessage", "ModelPanel_c1_m2")), "whole");
        equal("TestPanel_c1_t-3", LaunchExtras.launchMessage(extras("screen", "TestPanel", "course", "c1", "test", "t-3")), "parts");
        equal("CoursePanel", LaunchExtras.launchMessage(extras("screen", "CoursePanel")), "screen only");
        equal("ModelPanel_c1_m2", LaunchExtras.launchMessage(extras("screen", "ModelPanel", "course", "c1", "model", "m2", "test", "t")), "model wins");
        String[][] refused = {
            {"initMessage", "Unknown_c1"},
            {"initMessage", "ModelPanel_c1_m2_x"},
            {"initMessage", "ModelPanel_c1_"},
            {"initMessage", "ModelPanel_c\n1"},
            {"initMessage", "ModelPanel_../etc"},
            {"screen", "ModelPanel", "course", "c_1"},
            {"course", "c1"},
            {},
        };
        for (String[] pairs : refused) {
            equal(null, LaunchExtras.launchMessage(extras(pairs)), "refused " + String.join(",", pairs));
        }
        equal(null, LaunchExtras.launchMessage(null), "no extras");
        equal(null, LaunchExtras.launchMessage(extras("initMessage", "ModelPanel_" + "x".repeat(65))), "long id");
    }

    static void hostJson() {
        equal("{\"userInfo\":{\"userId\":\"u-1\"}}", HostJson.userInfoMessage("u-1"), "plain");
        equal("\"a\\\"b\\\\c\\n\\u0001恐龙🦖\"", HostJson.quote("a\"b\\c\n\u0001恐龙🦖"), "escapes");
    }

    static void downloadProgress() {
        long[][] cases = {{0, 100, 0}, {50, 100, 50}, {99, 100, 99}, {100, 100, 100}, {200, 100, 100},
                          {5, 0, 0}, {5, -1, 0}, {-3, 100, 0}, {Long.MAX_VALUE / 2, Long.MAX_VALUE, 49}};
        for (long[] c : cases) {
            equal(Long.toString(c[2]), DownloadProgress.percentText(c[0], c[1]), c[0] + "/" + c[1]);
        }
    }

    static void sealedSecret() throws Exception {
        KeyGenerator generator = KeyGenerator.getInstance("AES");
        generator.init(256);
        SecretKey key = generator.generateKey();
        SecretKey other = generator.generateKey();
        String sealed = SealedSecret.seal(key, "secret 恐龙 🦖");
        equal("secret 恐龙 🦖", SealedSecret.open(key, sealed), "round trip");
        check(!sealed.contains("secret"), "sealed text hides the secret");
        check(!sealed.equals(SealedSecret.seal(key, "secret 恐龙 🦖")), "a fresh IV each time");
        equal(null, SealedSecret.open(other, sealed), "another key");
        char[] chars = sealed.toCharArray();
        chars[10] = chars[10] == 'A' ? 'B' : 'A';
        equal(null, SealedSecret.open(key, new String(chars)), "altered");
        equal(null, SealedSecret.open(key, sealed.substring(0, 12)), "cut");
        equal(null, SealedSecret.open(key, "1:!!!"), "not base64");
        equal(null, SealedSecret.open(key, "secret"), "plain text");
        equal(null, SealedSecret.open(key, null), "nothing");
    }

    public static void main(String[] args) throws Exception {
        launchExtras();
        hostJson();
        downloadProgress();
        sealedSecret();
        if (failures > 0) {
            System.err.println(failures + " check(s) failed");
            System.exit(1);
        }
        System.out.println("host core: all checks passed");
    }
}
