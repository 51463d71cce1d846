// Target pictures and recorded frames are files from outside: any bytes must decode or be
// refused, and what decodes must survive being prepared and rated as a target.
#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/ar/ImageTarget.h"
#include "engine/ar/PictureFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const cv::Mat picture = engine::ar::DecodePicture(std::span<const uint8_t>(data, size));
    if (!picture.empty() && picture.total() <= 512 * 512) {
        const engine::ar::ImageTarget target("fuzz", picture, 1.0f, 1.0f);
        (void)target.Rating();
    }
    return 0;
}
