// JPEG through libjpeg: baseline and progressive, grey or colour, delivered as B G R A.
// libjpeg reports fatal errors by longjmp back into DecodeJpegPixels; nothing in that
// function owns a resource that a jump could skip.
#include <csetjmp>
#include <cstdio>
#include <utility>

// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

#include "d3dx8/image.h"

namespace d3dx8 {
namespace {

// More scans than any sane progressive file holds: bounds the work on hostile input.
constexpr int kMaxScans = 256;

struct ErrorHandler {
  jpeg_error_mgr base;
  std::jmp_buf jump;
};

void OnFatalError(j_common_ptr info) {
  ErrorHandler* handler = reinterpret_cast<ErrorHandler*>(info->err);
  std::longjmp(handler->jump, 1);
}

void OnMessage(j_common_ptr, int) {}
void OnOutputMessage(j_common_ptr) {}

void OnProgress(j_common_ptr info) {
  if (info->is_decompressor) {
    const j_decompress_ptr decompress = reinterpret_cast<j_decompress_ptr>(info);
    if (decompress->input_scan_number > kMaxScans) OnFatalError(info);
  }
}

DecodeStatus DecodeJpegPixels(const std::uint8_t* data, std::size_t size, Surface& surface) {
  jpeg_decompress_struct info;
  ErrorHandler errors;
  jpeg_progress_mgr progress{};
  info.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = OnFatalError;
  errors.base.emit_message = OnMessage;
  errors.base.output_message = OnOutputMessage;
  progress.progress_monitor = OnProgress;
  // volatile: read after a longjmp.
  volatile DecodeStatus status = DecodeStatus::Corrupt;
  if (setjmp(errors.jump)) {
    jpeg_destroy_decompress(&info);
    return status;
  }
  jpeg_create_decompress(&info);
  info.progress = &progress;
  jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
  jpeg_read_header(&info, TRUE);
  if (info.image_width == 0 || info.image_height == 0) {
    jpeg_destroy_decompress(&info);
    return DecodeStatus::Corrupt;
  }
  if (info.image_width > kMaxImageDimension || info.image_height > kMaxImageDimension) {
    jpeg_destroy_decompress(&info);
    return DecodeStatus::TooLarge;
  }
  if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK) {
    jpeg_destroy_decompress(&info);
    return DecodeStatus::Unsupported;
  }
  info.out_color_space = JCS_EXT_BGRA;
  jpeg_start_decompress(&info);
  if (info.output_width != info.image_width || info.output_height != info.image_height || info.output_components != 4) {
    jpeg_destroy_decompress(&info);
    return DecodeStatus::Unsupported;
  }
  surface.width = info.output_width;
  surface.height = info.output_height;
  surface.pixels.assign(std::size_t{surface.width} * surface.height * 4, 0);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = surface.pixels.data() + std::size_t{info.output_scanline} * surface.width * 4;
    if (jpeg_read_scanlines(&info, &row, 1) != 1) break;
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return DecodeStatus::Ok;
}

}  // namespace

DecodeStatus DecodeJpeg(const std::uint8_t* data, std::size_t size, Image& out) {
  if (data == nullptr || size < 3) return DecodeStatus::UnknownFormat;
  Surface surface;
  const DecodeStatus status = DecodeJpegPixels(data, size, surface);
  if (status != DecodeStatus::Ok) return status;
  // libjpeg leaves the alpha byte of JCS_EXT_BGRA at 0xFF; pictures are opaque.
  out.fileFormat = FileFormat::Jpg;
  out.sourceFormat = PixelFormat::X8R8G8B8;
  out.faceCount = 1;
  out.levelCount = 1;
  out.surfaces.push_back(std::move(surface));
  return DecodeStatus::Ok;
}

}  // namespace d3dx8
