package cc.tarv.orvella.core;

/**
 * The JSON texts the host sends the engine, written by hand so that the pure-Java part needs no
 * library: the voice assistant's user info for "AndroidManager".handleIntent
 * ({@code {"userInfo":{"userId":"…"}}}).
 */
public final class HostJson {
    private HostJson() {}

    public static String userInfoMessage(String userId) {
        return "{\"userInfo\":{\"userId\":" + quote(userId) + "}}";
    }

    /** A JSON string literal; characters outside the BMP pass as their surrogate pair. */
    public static String quote(String text) {
        StringBuilder out = new StringBuilder(text.length() + 2).append('"');
        for (int i = 0; i < text.length(); i++) {
            char c = text.charAt(i);
            switch (c) {
                case '"': out.append("\\\""); break;
                case '\\': out.append("\\\\"); break;
                case '\n': out.append("\\n"); break;
                case '\r': out.append("\\r"); break;
                case '\t': out.append("\\t"); break;
                default:
                    if (c < 0x20 || c == 0x2028 || c == 0x2029) {
                        out.append(String.format("\\u%04x", (int) c));
                    } else {
                        out.append(c);
                    }
            }
        }
        return out.append('"').toString();
    }
}
