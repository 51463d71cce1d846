/*
 * Wraps a libzip handle over a zip file that stays in memory. Open builds a libzip source on the
 * caller's buffer and keeps shared ownership of that buffer next to the handle. Read finds an
 * entry by name, inflates it whole and verifies it, leaving the output empty when the data is
 * corrupt.
 */
#include "engine/bundle/detail/ZipArchive.h"

#include <zip.h>

namespace engine::detail {

std::unique_ptr<ZipArchive> ZipArchive::Open(std::shared_ptr<const std::vector<uint8_t>> bytes,
                                             std::string* error) {
    auto fail = [&](std::string msg) -> std::unique_ptr<ZipArchive> {
        if (error) *error = std::move(msg);
        return nullptr;
    };
    if (!bytes || bytes->empty()) return fail("empty file");
    zip_error_t zerr;
    zip_error_init(&zerr);
    // The 0 tells libzip not to free the buffer. It is not copied either, so the bytes must
    // outlive the handle, which _bytes ensures.
    zip_source_t* src = zip_source_buffer_create(bytes->data(), bytes->size(), 0, &zerr);
    if (!src) {
        std::string msg = zip_error_strerror(&zerr);
        zip_error_fini(&zerr);
        return fail("zip: " + msg);
    }
    zip_t* za = zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &zerr);
    if (!za) {
        std::string msg = zip_error_strerror(&zerr);
        // libzip takes over the source only when the open succeeds, so here it must still be freed
        // by hand.
        zip_source_free(src);
        zip_error_fini(&zerr);
        return fail("not a readable zip archive (" + msg + ")");
    }
    zip_error_fini(&zerr);
    std::unique_ptr<ZipArchive> archive(new ZipArchive());
    archive->_bytes = std::move(bytes);
    archive->_zip = za;
    return archive;
}

ZipArchive::~ZipArchive() {
    // Discarding closes without writing and frees the source. It runs before the members are
    // destroyed, so _bytes is still alive.
    if (_zip) zip_discard(_zip);
}

bool ZipArchive::Contains(std::string_view entry) const {
    return zip_name_locate(_zip, std::string(entry).c_str(), 0) >= 0;
}

bool ZipArchive::Read(std::string_view entry, AssetBytes& out, std::string* error) const {
    auto fail = [&](std::string msg) {
        if (error) *error = std::string(entry) + ": " + msg;
        return false;
    };
    std::string name(entry);
    zip_int64_t index = zip_name_locate(_zip, name.c_str(), 0);
    if (index < 0) return fail("no such entry");
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(_zip, static_cast<zip_uint64_t>(index), 0, &st) != 0 ||
        !(st.valid & ZIP_STAT_SIZE)) {
        return fail("cannot read entry header");
    }
    if (st.size > MAX_ENTRY_SIZE) return fail("entry too large");
    zip_file_t* file = zip_fopen_index(_zip, static_cast<zip_uint64_t>(index), 0);
    if (!file) return fail(zip_strerror(_zip));
    out.resize(static_cast<size_t>(st.size));
    zip_uint64_t done = 0;
    bool ok = true;
    // zip_fread may return less than asked, so the loop goes on to the stated size; zero or a
    // negative count before that means a truncated or damaged entry.
    while (done < st.size) {
        zip_int64_t n = zip_fread(file, out.data() + done, st.size - done);
        if (n <= 0) {
            ok = false;
            break;
        }
        done += static_cast<zip_uint64_t>(n);
    }
    // Reading one more byte lets libzip reach the end of the stream and check the CRC; data past
    // the stated size means a lying header.
    uint8_t extra = 0;
    if (ok && zip_fread(file, &extra, 1) != 0) ok = false;
    // The text belongs to the open file, so it is copied before zip_fclose.
    std::string reason = ok ? "" : zip_file_strerror(file);
    zip_fclose(file);
    if (!ok) {
        out.clear();
        return fail("corrupt entry (" + reason + ")");
    }
    return true;
}

}  // namespace engine::detail
