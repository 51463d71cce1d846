package cc.tarv.orvella;

public final class VirizActivity {
    private VirizActivity() {}

    public static void sentEvent(String eventId, String label) {
        Recorder.record("sentEvent " + eventId + " " + label);
    }
}
