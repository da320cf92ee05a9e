#include "JpegDecoder.h"

#include <csetjmp>
#include <cstdio>
#include <memory>

#include <jpeglib.h>

namespace {

// libjpeg's default error exit calls exit(); ours jumps back to the decoder
// with the message, which becomes an exception there.
struct ErrorManager
{
    jpeg_error_mgr base;
    std::jmp_buf returnPoint;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void jumpBackOnError(j_common_ptr info)
{
    auto* manager = reinterpret_cast<ErrorManager*>(info->err);
    info->err->format_message(info, manager->message);
    std::longjmp(manager->returnPoint, 1);
}

void ignoreWarning(j_common_ptr, int) {}

} // namespace

QImage decodeJpeg(const QByteArray& data)
{
    // Nothing between setjmp and the jump back may own resources on this
    // stack frame, so the image lives behind a pointer made beforehand.
    auto image = std::make_unique<QImage>();
    jpeg_decompress_struct info {};
    ErrorManager errors {};
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = jumpBackOnError;
    errors.base.emit_message = ignoreWarning;

    if (setjmp(errors.returnPoint) != 0) {
        jpeg_destroy_decompress(&info);
        throw JpegError(std::string("Cannot decode picture: ") + errors.message);
    }

    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(data.constData()),
                 static_cast<unsigned long>(data.size()));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);

    *image = QImage(static_cast<int>(info.output_width), static_cast<int>(info.output_height),
                    QImage::Format_RGB888);
    if (image->isNull()) {
        jpeg_destroy_decompress(&info);
        throw JpegError("Cannot decode picture: not enough memory");
    }
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = image->scanLine(static_cast<int>(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return std::move(*image);
}
