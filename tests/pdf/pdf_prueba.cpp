#include "pdf_prueba.h"

#include <hpdf.h>
#include <jpeglib.h>
#include <sys/resource.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace pdf_prueba {

// A grey JPEG of ancho x alto pixels.
bool escribir_jpeg(const string& ruta, int ancho, int alto) {
  FILE* f = std::fopen(ruta.c_str(), "wb");
  if (f == nullptr) return false;
  jpeg_compress_struct cinfo;
  jpeg_error_mgr jerr;
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_compress(&cinfo);
  jpeg_stdio_dest(&cinfo, f);
  cinfo.image_width = ancho;
  cinfo.image_height = alto;
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<JSAMPLE> fila(3 * ancho, 128);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW filas[] = {fila.data()};
    jpeg_write_scanlines(&cinfo, filas, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return std::fclose(f) == 0;
}

// The grey level (0-255) of pixel (i, j) of an 8-bit PNG, from the top left;
// -1 when the file cannot be read.
int gris_png(const string& ruta, int i, int j) {
  png_image imagen{};
  imagen.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&imagen, ruta.c_str())) return -1;
  imagen.format = PNG_FORMAT_GRAY;
  std::vector<png_byte> pixeles(PNG_IMAGE_SIZE(imagen));
  if (!png_image_finish_read(&imagen, nullptr, pixeles.data(), 0, nullptr))
    return -1;
  if (i < 0 || j < 0 || i >= static_cast<int>(imagen.width) ||
      j >= static_cast<int>(imagen.height))
    return -1;
  return pixeles[j * imagen.width + i];
}

// ---- Reading the PDF back with poppler

double atributo(const string& linea, const string& nombre) {
  const auto p = linea.find(nombre + "=\"");
  if (p == string::npos) return -1;
  return std::stod(linea.substr(p + nombre.size() + 2));
}

string desescapar(string t) {
  const std::pair<const char*, const char*> entidades[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&amp;", "&"}};
  for (const auto& [de, a] : entidades)
    for (auto p = t.find(de); p != string::npos; p = t.find(de, p + 1))
      t.replace(p, string(de).size(), a);
  return t;
}

// Pages and words of the file, from `pdftotext -bbox`.
Lectura leer_pdf(const string& ruta) {
  Lectura l;
  Hijo h = ejecutar({"pdftotext", "-bbox", "-enc", "UTF-8", ruta, "-"});
  EXPECT_EQ(h.estado, 0) << h.errores;
  std::istringstream in(h.salida);
  for (string linea; std::getline(in, linea);) {
    if (linea.find("<page ") != string::npos) {
      l.paginas.push_back(
          {atributo(linea, "width"), atributo(linea, "height")});
    } else if (linea.find("<word ") != string::npos) {
      const auto a = linea.find('>') + 1;
      const auto b = linea.find("</word>");
      l.palabras.push_back({static_cast<int>(l.paginas.size()),
                            desescapar(linea.substr(a, b - a)),
                            atributo(linea, "xMin"), atributo(linea, "yMin"),
                            atributo(linea, "xMax"), atributo(linea, "yMax")});
    }
  }
  return l;
}

// Font size of a Helvetica word.
double tamano_de(const Palabra& p) {
  return (p.y_max - p.y_min) / (kAscenso + kDescenso);
}

// Baseline of a Helvetica word in PDF coordinates (from the bottom).
double linea_base(const Palabra& p, double alto_pagina) {
  return alto_pagina - (p.y_min + kAscenso * tamano_de(p));
}

const Palabra* buscar(const Lectura& l, const string& texto) {
  for (const Palabra& p : l.palabras)
    if (p.texto == texto) return &p;
  return nullptr;
}

namespace {

// The rows of a poppler listing (`pdfimages -list`, `pdffonts`): the lines
// of what `orden` prints after its header and the rule under it. A command
// that fails is a test failure.
std::vector<string> filas_de_listado(const std::vector<string>& orden) {
  const Hijo h = ejecutar(orden);
  EXPECT_EQ(h.estado, 0) << h.errores;
  std::istringstream in(h.salida);
  string linea;
  std::getline(in, linea);  // header
  std::getline(in, linea);  // rule
  std::vector<string> filas;
  while (std::getline(in, linea)) filas.push_back(linea);
  return filas;
}

}  // namespace

// The images of the file, from `pdfimages -list`.
std::vector<ImagenListada> listar_imagenes(const string& ruta) {
  std::vector<ImagenListada> r;
  for (const string& linea : filas_de_listado({"pdfimages", "-list", ruta})) {
    std::istringstream campos(linea);
    int pagina, num, ancho, alto, comp, bpc, objeto, id;
    string tipo, color, enc, interp;
    double ppi_x, ppi_y;
    campos >> pagina >> num >> tipo >> ancho >> alto >> color >> comp >> bpc >>
        enc >> interp >> objeto >> id >> ppi_x >> ppi_y;
    if (tipo != "image") continue;  // soft masks
    r.push_back({pagina, ancho, alto, ancho * 72.0 / ppi_x, alto * 72.0 / ppi_y,
                 objeto});
  }
  return r;
}

// Every stream of the file, inflated where it is compressed, one after the
// other: the page contents can then be read as text.
string streams_descomprimidos(const string& ruta) {
  const string pdf = leer_archivo(ruta);
  string todo;
  for (auto p = pdf.find("stream\r\n"); p != string::npos;
       p = pdf.find("stream\r\n", p + 1)) {
    if (p >= 3 && pdf.compare(p - 3, 3, "end") == 0) continue;
    const auto inicio = p + 8;
    const auto fin = pdf.find("endstream", inicio);
    const auto dicc = pdf.rfind("<<", p);
    if (fin == string::npos || dicc == string::npos) break;
    const string datos = pdf.substr(inicio, fin - inicio);
    if (pdf.substr(dicc, p - dicc).find("/FlateDecode") == string::npos) {
      todo += datos;
      continue;
    }
    z_stream z{};
    inflateInit(&z);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(datos.data()));
    z.avail_in = static_cast<uInt>(datos.size());
    char buf[65536];
    int r;
    do {
      z.next_out = reinterpret_cast<Bytef*>(buf);
      z.avail_out = sizeof buf;
      r = inflate(&z, Z_NO_FLUSH);
      todo.append(buf, sizeof buf - z.avail_out);
    } while (r == Z_OK);
    EXPECT_EQ(r, Z_STREAM_END);
    inflateEnd(&z);
  }
  return todo;
}

// ---- Images drawn by the class and by libharu itself

// A Letter page with a grey bar and the image drawn over it at (20, 700),
// 60 x 40 points, written by the class.
string imagen_con_la_clase(const string& imagen, int tipo,
                           const string& salida) {
  CL007_IMPRESION pdf;
  pdf.abrir_documento(0, 0, 1, "Helvetica", 10, salida);
  pdf.agregar_pagina();
  pdf.imprimir_linea(1, 10, 720, 200, 720, 0, 30, 0);
  pdf.imprimir_imagen(imagen, tipo, 60, 40, 20, 700);
  pdf.cerrar_documento();
  EXPECT_EQ(pdf.mensaje, "");
  return salida;
}

// The same page as libharu's own calls make it, loading the file itself.
string imagen_con_libharu(const string& imagen, int tipo,
                          const string& salida) {
  HPDF_Doc d = HPDF_New(nullptr, nullptr);
  HPDF_Page p = HPDF_AddPage(d);
  HPDF_Page_SetSize(p, HPDF_PAGE_SIZE_LETTER, HPDF_PAGE_PORTRAIT);
  HPDF_Page_SetRGBStroke(p, 0.9f, 0.9f, 0.9f);
  HPDF_Page_SetLineWidth(p, 30);
  HPDF_Page_MoveTo(p, 10, 720);
  HPDF_Page_LineTo(p, 200, 720);
  HPDF_Page_Stroke(p);
  HPDF_Image im = tipo == 1 ? HPDF_LoadPngImageFromFile(d, imagen.c_str())
                            : HPDF_LoadJpegImageFromFile(d, imagen.c_str());
  HPDF_Page_DrawImage(p, im, 20, 700, 60, 40);
  EXPECT_EQ(HPDF_SaveToFile(d, salida.c_str()), HPDF_OK);
  HPDF_Free(d);
  return salida;
}

// The top left corner of the first page at 144 dpi, as PPM bytes (pdftoppm
// writes to standard output without an output name).
string renderizar(const string& pdf) {
  Hijo h = ejecutar({"pdftoppm", "-r", "144", "-f", "1", "-l", "1", "-x", "0",
                     "-y", "0", "-W", "420", "-H", "240", pdf});
  EXPECT_EQ(h.estado, 0) << h.errores;
  EXPECT_FALSE(h.salida.empty());
  return h.salida;
}

// Whether two renderings are the same, byte for byte; when not, how many
// bytes differ (the images themselves are too long to print).
::testing::AssertionResult mismos_pixeles(const string& a, const string& b) {
  if (a.empty() || a.size() != b.size())
    return ::testing::AssertionFailure()
           << "sizes " << a.size() << " and " << b.size();
  std::size_t distintos = 0;
  for (std::size_t i = 0; i < a.size(); ++i) distintos += a[i] != b[i];
  if (distintos == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << distintos << " bytes differ";
}

// ---- An embedded TrueType font

const string kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The fonts of the file, from `pdffonts`.
std::vector<FuenteListada> listar_fuentes(const string& ruta) {
  std::vector<FuenteListada> r;
  for (const string& linea : filas_de_listado({"pdffonts", ruta})) {
    // Fixed columns: name 37, type 18, encoding 17, then emb sub uni.
    auto campo = [&](std::size_t desde, std::size_t largo) {
      string c = linea.substr(desde, largo);
      return c.substr(0, c.find_last_not_of(' ') + 1);
    };
    r.push_back({campo(0, 36), campo(37, 17), campo(55, 16),
                 linea.compare(72, 3, "yes") == 0,
                 linea.compare(76, 3, "yes") == 0});
  }
  return r;
}

// ---- Damaged images, built chunk by chunk with valid checksums

// A PNG chunk: length, type, data and the CRC of type and data.
string trozo_png(const string& tipo, const string& datos) {
  auto u32 = [](std::uint32_t v) {
    return string{static_cast<char>(v >> 24), static_cast<char>(v >> 16),
                  static_cast<char>(v >> 8), static_cast<char>(v)};
  };
  const string cuerpo = tipo + datos;
  return u32(static_cast<std::uint32_t>(datos.size())) + cuerpo +
         u32(static_cast<std::uint32_t>(
             crc32(0, reinterpret_cast<const Bytef*>(cuerpo.data()),
                   static_cast<uInt>(cuerpo.size()))));
}

string ihdr(std::uint32_t ancho, std::uint32_t alto, int profundidad,
            int color) {
  string d;
  for (std::uint32_t v : {ancho, alto})
    for (int desp = 24; desp >= 0; desp -= 8)
      d.push_back(static_cast<char>(v >> desp));
  d += {static_cast<char>(profundidad), static_cast<char>(color), 0, 0, 0};
  return trozo_png("IHDR", d);
}

string comprimir(const string& crudo) {
  uLongf largo = compressBound(static_cast<uLong>(crudo.size()));
  string z(largo, '\0');
  compress(reinterpret_cast<Bytef*>(z.data()), &largo,
           reinterpret_cast<const Bytef*>(crudo.data()),
           static_cast<uLong>(crudo.size()));
  z.resize(largo);
  return z;
}

// The filtered rows of a grey 8-bit image: a filter byte, then the pixels.
string filas_grises(int ancho, int alto, char filtro) {
  string crudo;
  for (int j = 0; j < alto; ++j) {
    crudo.push_back(filtro);
    for (int i = 0; i < ancho; ++i)
      crudo.push_back(static_cast<char>((i * 7 + j * 3) & 0xFF));
  }
  return crudo;
}

const string kFirmaPng = "\x89PNG\r\n\x1a\n";
const string kFinPng = trozo_png("IEND", "");

// The whole content of a grey 8-bit PNG of 64 x 64 whose parts are given.
string png_gris(const string& cabecera, const string& idat) {
  return kFirmaPng + cabecera + (idat.empty() ? "" : trozo_png("IDAT", idat)) +
         kFinPng;
}

string png_enorme(std::uint32_t ancho, std::uint32_t alto, int profundidad,
                  int color) {
  const int muestras = color == PNG_COLOR_TYPE_RGB ? 3 : 1;
  const std::size_t fila =
      1 + (std::size_t{ancho} * muestras * profundidad + 7) / 8;
  const std::vector<Bytef> ceros(fila, 0);
  z_stream z{};
  deflateInit(&z, Z_BEST_COMPRESSION);
  string idat;
  char buf[65536];
  for (std::uint32_t j = 0; j <= alto; ++j) {
    z.next_in = const_cast<Bytef*>(ceros.data());
    z.avail_in = j < alto ? static_cast<uInt>(fila) : 0;
    const int vaciar = j < alto ? Z_NO_FLUSH : Z_FINISH;
    do {
      z.next_out = reinterpret_cast<Bytef*>(buf);
      z.avail_out = sizeof buf;
      deflate(&z, vaciar);
      idat.append(buf, sizeof buf - z.avail_out);
    } while (z.avail_out == 0);
  }
  deflateEnd(&z);
  const string paleta = color == PNG_COLOR_TYPE_PALETTE
                            ? trozo_png("PLTE", string(6, '\x7F'))
                            : "";
  return kFirmaPng + ihdr(ancho, alto, profundidad, color) + paleta +
         trozo_png("IDAT", idat) + kFinPng;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kConAsan = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kConAsan = true;
#else
constexpr bool kConAsan = false;
#endif
#else
constexpr bool kConAsan = false;
#endif

Hijo sin_abortar(const std::function<void(std::string&)>& cuerpo) {
  return en_hijo([&] {
    if (!kConAsan) {
      const rlimit memoria{256u << 20, 256u << 20};
      setrlimit(RLIMIT_AS, &memoria);
    }
    alarm(30);
    std::string mensaje;
    cuerpo(mensaje);
    std::fputs(mensaje.c_str(), stdout);
    return 0;
  });
}

}  // namespace pdf_prueba
