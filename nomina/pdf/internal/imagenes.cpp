// PNG and JPEG files checked and prepared for libharu. libharu never reads
// an image file itself: what it would take without a word (damaged data, a
// header that claims billions of pixels, a file cut short) is refused here.
#include "nomina/pdf/internal/imagenes.h"

#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstring>
#include <memory>
#include <new>

namespace nomina::detail {
namespace {

// Samples per pixel of each PNG colour type, as IHDR gives it.
int muestras_png(unsigned tipo_color) {
  switch (tipo_color) {
    case 0:
      return 1;  // grey
    case 2:
      return 3;  // RGB
    case 3:
      return 1;  // palette index
    case 4:
      return 2;  // grey and alpha
    case 6:
      return 4;  // RGB and alpha
    default:
      return 0;
  }
}

// The file without its gAMA chunks, or "" when it has none. libharu always
// stored the samples as the file holds them, whatever gamma it declares;
// libpng's simplified reader would correct them to sRGB, and the pages would
// no longer look as they did.
std::string sin_gama(const std::string& png) {
  auto leer32 = [&](std::size_t p) {
    std::uint32_t v = 0;
    for (std::size_t i = p; i < p + 4; ++i)
      v = (v << 8) | static_cast<unsigned char>(png[i]);
    return v;
  };
  std::string resto;
  std::size_t copiado = 0;
  for (std::size_t p = 8; png.size() >= 12 && p <= png.size() - 12;) {
    const std::uint64_t fin = p + 12 + std::uint64_t{leer32(p)};
    if (fin > png.size()) break;
    if (png.compare(p + 4, 4, "gAMA") == 0) {
      resto.append(png, copiado, p - copiado);
      copiado = static_cast<std::size_t>(fin);
    }
    p = static_cast<std::size_t>(fin);
  }
  if (copiado == 0) return resto;
  return resto.append(png, copiado, std::string::npos);
}

// The bytes deflated as libharu deflates its streams (zlib's default
// level); false when zlib fails or memory runs out.
bool desinflar(const unsigned char* datos, std::uint64_t largo,
               std::string* salida) {
  z_stream z{};
  if (deflateInit(&z, Z_DEFAULT_COMPRESSION) != Z_OK) return false;
  bool bien = true;
  try {
    unsigned char buf[65536];
    int r = Z_OK;
    while (r == Z_OK) {
      // zlib counts in 32 bits: the input goes in pieces.
      if (z.avail_in == 0 && largo > 0) {
        const std::uint64_t pieza = std::min<std::uint64_t>(largo, 1u << 30);
        z.next_in = const_cast<unsigned char*>(datos);
        z.avail_in = static_cast<uInt>(pieza);
        datos += pieza;
        largo -= pieza;
      }
      z.next_out = buf;
      z.avail_out = sizeof buf;
      r = deflate(&z, largo == 0 ? Z_FINISH : Z_NO_FLUSH);
      salida->append(reinterpret_cast<char*>(buf), sizeof buf - z.avail_out);
    }
    bien = r == Z_STREAM_END;
  } catch (const std::bad_alloc&) {
    bien = false;
  }
  deflateEnd(&z);
  return bien;
}

// Decodes the whole file with libpng's simplified reader, which reports every
// fault (bad header, bad filter, damaged or short compressed data, missing
// chunks) as a failed call. 16-bit samples are taken as sRGB and reduced to
// 8 bits; palettes are expanded; a gAMA chunk is not applied.
Preparacion preparar_png(const std::string& archivo, std::uint64_t limite,
                         ImagenLista* im) {
  const std::string sin = sin_gama(archivo);
  const std::string& bytes = sin.empty() ? archivo : sin;
  png_image imagen{};
  imagen.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&imagen, bytes.data(), bytes.size())) {
    png_image_free(&imagen);
    return Preparacion::danada;
  }
  const std::uint64_t pixeles = std::uint64_t{imagen.width} * imagen.height;
  if (pixeles > limite) {
    png_image_free(&imagen);
    return Preparacion::demasiado_grande;
  }
  // Deflate writes at most 1032 bytes for each byte it reads, so a file that
  // claims more pixels than its size can hold is refused before any buffer
  // is made for them. libpng has checked IHDR: bit depth and colour type are
  // bytes 24 and 25 of the file.
  const auto* u = reinterpret_cast<const unsigned char*>(bytes.data());
  const double bits_crudos =
      static_cast<double>(pixeles) * muestras_png(u[25]) * u[24];
  const int canales_salida = PNG_IMAGE_SAMPLE_CHANNELS(
      imagen.format & (PNG_FORMAT_FLAG_COLOR | PNG_FORMAT_FLAG_ALPHA));
  if (bits_crudos / 8 > 1032.0 * static_cast<double>(bytes.size())) {
    png_image_free(&imagen);
    return Preparacion::danada;
  }
  imagen.format &= PNG_FORMAT_FLAG_COLOR | PNG_FORMAT_FLAG_ALPHA;
  imagen.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
  std::unique_ptr<unsigned char[]> datos(
      new (std::nothrow) unsigned char[pixeles * canales_salida]);
  if (datos == nullptr ||
      !png_image_finish_read(&imagen, nullptr, datos.get(), 0, nullptr)) {
    png_image_free(&imagen);
    return Preparacion::danada;
  }

  im->tipo = 1;
  im->ancho = imagen.width;
  im->alto = imagen.height;
  im->canales = (imagen.format & PNG_FORMAT_FLAG_COLOR) ? 3 : 1;
  const int c = im->canales;
  if (imagen.format & PNG_FORMAT_FLAG_ALPHA) {
    // The colour samples move to the front of the same buffer; the alpha
    // samples go to a buffer of their own.
    std::unique_ptr<unsigned char[]> alfa(
        new (std::nothrow) unsigned char[pixeles]);
    if (alfa == nullptr) return Preparacion::danada;
    bool opaca = true;
    for (std::uint64_t i = 0; i < pixeles; ++i) {
      const unsigned char* de = datos.get() + i * (c + 1);
      std::memmove(datos.get() + i * c, de, c);
      alfa[i] = de[c];
      opaca = opaca && de[c] == 0xFF;
    }
    if (!opaca && !desinflar(alfa.get(), pixeles, &im->alfa))
      return Preparacion::danada;
  }
  if (!desinflar(datos.get(), pixeles * c, &im->datos))
    return Preparacion::danada;
  return Preparacion::lista;
}

// libjpeg reports a fatal error by calling error_exit, which must not
// return: it jumps back to leer_jpeg. Warnings (data cut short, corrupt
// data) are counted.
struct LecturaJpeg {
  jpeg_decompress_struct info{};
  jpeg_error_mgr error{};
  std::jmp_buf salto;
  int avisos = 0;
};

[[noreturn]] void salir_jpeg(j_common_ptr info) {
  std::longjmp(static_cast<LecturaJpeg*>(info->client_data)->salto, 1);
}

void avisar_jpeg(j_common_ptr info, int nivel) {
  if (nivel < 0) ++static_cast<LecturaJpeg*>(info->client_data)->avisos;
}

// Reads the header, then every row, into one row buffer of libjpeg's own
// pool. Only C objects live between setjmp and the jump, and `l` points
// outside this frame.
Preparacion leer_jpeg(LecturaJpeg* l, const std::string& bytes,
                      std::uint64_t limite) {
  if (setjmp(l->salto) != 0) return Preparacion::danada;
  jpeg_create_decompress(&l->info);
  jpeg_mem_src(&l->info, reinterpret_cast<const unsigned char*>(bytes.data()),
               static_cast<unsigned long>(bytes.size()));
  if (jpeg_read_header(&l->info, TRUE) != JPEG_HEADER_OK || l->avisos > 0)
    return Preparacion::danada;
  const int c = l->info.num_components;
  if (l->info.image_width == 0 || l->info.image_height == 0 ||
      (c != 1 && c != 3 && c != 4))
    return Preparacion::danada;
  if (std::uint64_t{l->info.image_width} * l->info.image_height > limite)
    return Preparacion::demasiado_grande;
  // Only whether every row decodes matters, not how the pixels look.
  l->info.dct_method = JDCT_IFAST;
  l->info.do_fancy_upsampling = FALSE;
  l->info.do_block_smoothing = FALSE;
  jpeg_start_decompress(&l->info);
  const int filas = l->info.rec_outbuf_height;
  JSAMPARRAY buffer = (*l->info.mem->alloc_sarray)(
      reinterpret_cast<j_common_ptr>(&l->info), JPOOL_IMAGE,
      l->info.output_width * l->info.output_components, filas);
  while (l->info.output_scanline < l->info.output_height && l->avisos == 0)
    jpeg_read_scanlines(&l->info, buffer, filas);
  if (l->avisos > 0) return Preparacion::danada;
  jpeg_finish_decompress(&l->info);
  return l->avisos == 0 ? Preparacion::lista : Preparacion::danada;
}

Preparacion preparar_jpeg(const std::string& bytes, std::uint64_t limite,
                          ImagenLista* im) {
  auto l = std::make_unique<LecturaJpeg>();
  l->info.err = jpeg_std_error(&l->error);
  l->info.client_data = l.get();
  l->error.error_exit = salir_jpeg;
  l->error.emit_message = avisar_jpeg;
  const Preparacion r = leer_jpeg(l.get(), bytes, limite);
  if (r == Preparacion::lista) {
    im->tipo = 2;
    im->ancho = l->info.image_width;
    im->alto = l->info.image_height;
    im->canales = l->info.num_components;
    im->datos = bytes;
  }
  jpeg_destroy_decompress(&l->info);
  return r;
}

}  // namespace

Preparacion preparar_imagen(const std::string& bytes, int tipo,
                            std::uint64_t limite_pixeles, ImagenLista* imagen) {
  *imagen = ImagenLista{};
  return tipo == 1 ? preparar_png(bytes, limite_pixeles, imagen)
                   : preparar_jpeg(bytes, limite_pixeles, imagen);
}

}  // namespace nomina::detail
