package cc.tarv.orvella.core;

import java.util.Map;
import java.util.regex.Pattern;

/**
 * The direct-launch message an intent asks for, from its extras. A launcher, a voice assistant or
 * a notice starts the app straight into a screen either with the whole message
 * ({@code initMessage = "ModelPanel_<course>_<model>"}) or with its parts ({@code screen},
 * {@code course}, and {@code model} or {@code test}). Extras come from other apps, so a message
 * is passed on only when it names a known screen and its ids are plain: no separators or control
 * characters can reach the engine's message parser from outside.
 */
public final class LaunchExtras {
    public static final String EXTRA_INIT_MESSAGE = "initMessage";
    public static final String EXTRA_SCREEN = "screen";
    public static final String EXTRA_COURSE = "course";
    public static final String EXTRA_MODEL = "model";
    public static final String EXTRA_TEST = "test";

    /** The scene object and method a launch message goes to. */
    public static final String TARGET_OBJECT = "GameManager";
    public static final String TARGET_METHOD = "InitMessage";

    private static final int MAX_ID_LENGTH = 64;
    private static final Pattern ID = Pattern.compile("[A-Za-z0-9-]{1," + MAX_ID_LENGTH + "}");
    private static final String[] SCREENS = {
        "CoursePanel", "ModelSelectPanel", "ModelPanel", "CourseTestPanel", "TestPanel",
        "SettingPanel"
    };

    private LaunchExtras() {}

    /** The launch message, or null when the extras ask for none or for something malformed. */
    public static String launchMessage(Map<String, String> extras) {
        if (extras == null) return null;
        String whole = extras.get(EXTRA_INIT_MESSAGE);
        if (whole != null) return isValid(whole) ? whole : null;
        String screen = extras.get(EXTRA_SCREEN);
        if (screen == null) return null;
        StringBuilder message = new StringBuilder(screen);
        String course = extras.get(EXTRA_COURSE);
        if (course != null) {
            // Each part is checked alone: an id holding the separator would shift the parts.
            if (!isId(course)) return null;
            message.append('_').append(course);
            String item = extras.get(EXTRA_MODEL) != null ? extras.get(EXTRA_MODEL) : extras.get(EXTRA_TEST);
            if (item != null) {
                if (!isId(item)) return null;
                message.append('_').append(item);
            }
        }
        String built = message.toString();
        return isValid(built) ? built : null;
    }

    /** A known screen followed by at most two plain ids, all "_"-separated. */
    public static boolean isValid(String message) {
        String[] parts = message.split("_", -1);
        if (parts.length > 3 || !isScreen(parts[0])) return false;
        for (int i = 1; i < parts.length; i++) {
            if (!isId(parts[i])) return false;
        }
        return true;
    }

    private static boolean isId(String part) {
        return ID.matcher(part).matches();
    }

    private static boolean isScreen(String name) {
        for (String screen : SCREENS) {
            if (screen.equals(name)) return true;
        }
        return false;
    }
}
