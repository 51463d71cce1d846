package cc.tarv.orvella;

import android.annotation.SuppressLint;
import android.content.Context;
import android.graphics.ImageFormat;
import android.hardware.camera2.CameraCaptureSession;
import android.hardware.camera2.CameraCharacteristics;
import android.hardware.camera2.CameraDevice;
import android.hardware.camera2.CameraManager;
import android.hardware.camera2.CaptureRequest;
import android.media.Image;
import android.media.ImageReader;
import android.os.Handler;
import android.os.HandlerThread;
import android.util.Log;
import java.nio.ByteBuffer;
import java.util.Collections;

/**
 * The back camera's frames for the AR screens: Camera2 into an ImageReader (YUV_420_888), whose
 * Y plane (the grey image the image tracking works on) goes to the engine through
 * OrvellaNative.cameraFrame on the camera's own thread. One session at a time.
 */
final class CameraFrames {
    private static final String TAG = "CameraFrames";
    private static HandlerThread thread;
    private static CameraDevice device;
    private static ImageReader reader;
    private static byte[] luma;

    private CameraFrames() {}

    @SuppressLint("MissingPermission")  // OrvellaHost.startCamera checks it
    static synchronized boolean start(Context context, int width, int height) {
        stop();
        try {
            CameraManager manager = (CameraManager) context.getSystemService(Context.CAMERA_SERVICE);
            String backId = null;
            for (String id : manager.getCameraIdList()) {
                Integer facing = manager.getCameraCharacteristics(id).get(CameraCharacteristics.LENS_FACING);
                if (facing != null && facing == CameraCharacteristics.LENS_FACING_BACK) backId = id;
            }
            if (backId == null) return false;
            thread = new HandlerThread("orvella-camera");
            thread.start();
            Handler handler = new Handler(thread.getLooper());
            reader = ImageReader.newInstance(width, height, ImageFormat.YUV_420_888, 2);
            reader.setOnImageAvailableListener(CameraFrames::deliver, handler);
            manager.openCamera(backId, new CameraDevice.StateCallback() {
                @Override public void onOpened(CameraDevice opened) {
                    synchronized (CameraFrames.class) {
                        device = opened;
                        startSession(opened, handler);
                    }
                }
                @Override public void onDisconnected(CameraDevice lost) { lost.close(); }
                @Override public void onError(CameraDevice failed, int error) {
                    Log.e(TAG, "camera error " + error);
                    failed.close();
                }
            }, handler);
            return true;
        } catch (Exception failure) {
            Log.e(TAG, "could not open the camera", failure);
            stop();
            return false;
        }
    }

    private static void startSession(CameraDevice opened, Handler handler) {
        try {
            CaptureRequest.Builder request = opened.createCaptureRequest(CameraDevice.TEMPLATE_PREVIEW);
            request.addTarget(reader.getSurface());
            opened.createCaptureSession(Collections.singletonList(reader.getSurface()),
                    new CameraCaptureSession.StateCallback() {
                        @Override public void onConfigured(CameraCaptureSession session) {
                            try {
                                session.setRepeatingRequest(request.build(), null, handler);
                            } catch (Exception failure) {
                                Log.e(TAG, "could not start the preview", failure);
                            }
                        }
                        @Override public void onConfigureFailed(CameraCaptureSession session) {
                            Log.e(TAG, "camera session refused");
                        }
                    }, handler);
        } catch (Exception failure) {
            Log.e(TAG, "could not start the camera session", failure);
        }
    }

    private static void deliver(ImageReader source) {
        try (Image image = source.acquireLatestImage()) {
            if (image == null) return;
            Image.Plane y = image.getPlanes()[0];
            int width = image.getWidth();
            int height = image.getHeight();
            if (luma == null || luma.length != width * height) luma = new byte[width * height];
            ByteBuffer buffer = y.getBuffer();
            int stride = y.getRowStride();
            // Rows may be padded to the stride; the engine takes tightly packed rows.
            for (int row = 0; row < height; row++) {
                buffer.position(row * stride);
                buffer.get(luma, row * width, width);
            }
            OrvellaNative.tryCameraFrame(width, height, image.getTimestamp(), luma);
        } catch (RuntimeException failure) {
            Log.e(TAG, "dropped a camera frame", failure);
        }
    }

    static synchronized void stop() {
        if (device != null) device.close();
        device = null;
        if (reader != null) reader.close();
        reader = null;
        if (thread != null) thread.quitSafely();
        thread = null;
    }
}
