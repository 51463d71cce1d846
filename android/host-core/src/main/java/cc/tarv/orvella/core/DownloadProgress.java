package cc.tarv.orvella.core;

import java.math.BigInteger;

/**
 * The progress text of the app-package download, as "AndroidManager".downNewVersionAppCallback
 * receives it: a whole percentage from "0" to "100". A download of unknown size reports "0"
 * until it ends, so the bar never runs backwards or past full.
 */
public final class DownloadProgress {
    private DownloadProgress() {}

    public static String percentText(long doneBytes, long totalBytes) {
        if (totalBytes <= 0 || doneBytes <= 0) return "0";
        if (doneBytes >= totalBytes) return "100";
        // done * 100 overflows a long for packages past 92 PB in theory; BigInteger keeps it exact.
        return BigInteger.valueOf(doneBytes).multiply(BigInteger.valueOf(100))
                .divide(BigInteger.valueOf(totalBytes)).toString();
    }
}
