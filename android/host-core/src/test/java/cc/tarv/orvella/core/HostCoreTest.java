package cc.tarv.orvella.core;

import java.io.File;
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

    static void shareRequest() throws Exception {
        java.nio.file.Path root = java.nio.file.Files.createTempDirectory("share");
        File dcim = root.resolve("files/DCIM").toFile();
        File shots = root.resolve("files/Screenshot").toFile();
        File secrets = root.resolve("files/secrets").toFile();
        check(dcim.mkdirs() && shots.mkdirs() && secrets.mkdirs(), "folders");
        File[] allowed = {dcim, shots};
        for (String name : new String[] {"files/DCIM/Orvella_1.png", "files/Screenshot/a.JPG",
                                         "files/secrets/s.png", "files/DCIM/note.txt"}) {
            java.nio.file.Files.write(root.resolve(name), new byte[] {1, 2, 3});
        }
        ShareRequest png = ShareRequest.picture(root + "/files/DCIM/Orvella_1.png", allowed, "标题", "Orvella,更好玩的互动百科！");
        check(png != null, "a picture of the app is shared");
        if (png != null) {
            equal("image/png", png.mimeType, "png type");
            equal("标题", png.subject, "title as the subject");
            equal("Orvella,更好玩的互动百科！", png.text, "text");
        }
        ShareRequest jpg = ShareRequest.picture(root + "/files/Screenshot/a.JPG", allowed, null, null);
        equal("image/jpeg", jpg == null ? null : jpg.mimeType, "AR photo");
        String[] refused = {
            root + "/files/secrets/s.png",                 // outside the picture folders
            root + "/files/DCIM/../secrets/s.png",         // climbing out
            root + "/files/DCIM/note.txt",                 // not a picture
            root + "/files/DCIM/missing.png",              // no file
            root + "/files/DCIM",                          // a folder
            "", null,
        };
        for (String path : refused) {
            equal(null, ShareRequest.picture(path, allowed, "t", "x"), "refused " + path);
        }
        java.nio.file.Path link = root.resolve("files/DCIM/link.png");
        java.nio.file.Files.createSymbolicLink(link, root.resolve("files/secrets/s.png"));
        equal(null, ShareRequest.picture(link.toString(), allowed, "t", "x"), "a link leading out");

        ShareRequest page = ShareRequest.link("https://h.example/app?x=1", "标题", "Orvella，更好玩的互动百科！");
        equal("Orvella，更好玩的互动百科！ https://h.example/app?x=1", page == null ? null : page.text, "link text");
        equal("text/plain", page == null ? null : page.mimeType, "link type");
        equal("http://h", ShareRequest.link("http://h", null, null).text, "link alone");
        for (String url : new String[] {"file:///data/x", "javascript:alert(1)", "https://", "https://a b", "https://a\n", "", null}) {
            equal(null, ShareRequest.link(url, "t", "x"), "refused link " + url);
            check(!ShareRequest.isWebUrl(url), "not opened: " + url);
        }
        check(ShareRequest.isWebUrl("HTTPS://h.example/privacy.html"), "a page is opened");
    }

    public static void main(String[] args) throws Exception {
        launchExtras();
        hostJson();
        downloadProgress();
        sealedSecret();
        shareRequest();
        if (failures > 0) {
            System.err.println(failures + " check(s) failed");
            System.exit(1);
        }
        System.out.println("host core: all checks passed");
    }
}
