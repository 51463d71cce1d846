package cc.tarv.orvella.core;

import java.io.File;
import java.io.IOException;

/**
 * What the share sheet gets for a picture or a page link, decided without the Android API so it
 * is checked on a plain JVM.
 *
 * A picture is handed out only when it is an existing PNG or JPEG file inside one of the app's
 * picture folders (the engine's DCIM and Screenshot folders, which the FileProvider exposes):
 * the path comes from native code, and a path elsewhere (the login secret's folder, "..") must
 * not leave the app through a content URI. A link must be http or https. The title goes to the
 * subject, the text (and for a link the URL after it) to the shared text.
 */
public final class ShareRequest {
    public final String mimeType;
    public final String subject;
    public final String text;
    /** The picture's canonical file, or null for a link. */
    public final File picture;

    private ShareRequest(String mimeType, String subject, String text, File picture) {
        this.mimeType = mimeType;
        this.subject = subject;
        this.text = text;
        this.picture = picture;
    }

    /** The request for a picture, or null when the file may not (or cannot) be shared. */
    public static ShareRequest picture(String path, File[] allowedFolders, String title, String text) {
        if (path == null || path.isEmpty()) return null;
        File file;
        try {
            file = new File(path).getCanonicalFile();
        } catch (IOException unreadable) {
            return null;
        }
        if (!file.isFile() || !insideAny(file, allowedFolders)) return null;
        String name = file.getName().toLowerCase(java.util.Locale.ROOT);
        String mime;
        if (name.endsWith(".png")) {
            mime = "image/png";
        } else if (name.endsWith(".jpg") || name.endsWith(".jpeg")) {
            mime = "image/jpeg";
        } else {
            return null;
        }
        return new ShareRequest(mime, orEmpty(title), orEmpty(text), file);
    }

    /**
     * Whether a text from native code is a web page's address (http or https, a host, no spaces
     * or control characters): the only links the app shares or opens in the browser.
     */
    public static boolean isWebUrl(String url) {
        if (url == null) return false;
        String lower = url.toLowerCase(java.util.Locale.ROOT);
        boolean web = lower.startsWith("https://") || lower.startsWith("http://");
        return web && url.length() > lower.indexOf("//") + 2 && !containsControl(url);
    }

    /** The request for a page link, or null unless it is an http(s) URL. */
    public static ShareRequest link(String url, String title, String text) {
        if (!isWebUrl(url)) return null;
        String body = orEmpty(text).isEmpty() ? url : text + " " + url;
        return new ShareRequest("text/plain", orEmpty(title), body, null);
    }

    private static boolean insideAny(File file, File[] folders) {
        if (folders == null) return false;
        for (File folder : folders) {
            if (folder == null) continue;
            try {
                String root = folder.getCanonicalPath() + File.separator;
                if (file.getPath().startsWith(root)) return true;
            } catch (IOException ignored) {
                // an unreadable folder holds nothing to share
            }
        }
        return false;
    }

    private static boolean containsControl(String s) {
        for (int i = 0; i < s.length(); i++) {
            if (Character.isISOControl(s.charAt(i)) || Character.isWhitespace(s.charAt(i))) {
                return true;
            }
        }
        return false;
    }

    private static String orEmpty(String s) {
        return s == null ? "" : s;
    }
}
