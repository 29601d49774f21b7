// PDF printing over libharu.
//
// libharu is used without an error handler: a failed call records its error
// in the document, and while an error is recorded the document refuses every
// further call, saving included. Each operation therefore checks the document
// after its libharu calls, turns a recorded error into `mensaje` and clears
// it, so that one bad font name or image file skips only its own step.
#include "nomina/pdf/impresion.h"

#include <fcntl.h>
#include <hpdf.h>
#include <jpeglib.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <initializer_list>
#include <memory>
#include <new>
#include <utility>

#include "nomina/dates/fechas.h"
#include "nomina/dates/internal/reloj.h"
#include "nomina/pdf/internal/winansi.h"

namespace {

constexpr float kMargen = 20;  // top, left and bottom margin
constexpr const char* kCodificacion = "WinAnsiEncoding";
constexpr float kGrisBarra = 0.9f;

constexpr const char* kNoCrear = "No es posible crear documento pdf.";
constexpr const char* kNoGuardar = "No es posible guardar documento pdf: ";
constexpr const char* kNoFuente = "No es posible cargar fuente pdf: ";
constexpr const char* kNoImagen = "No es posible cargar imagen pdf: ";
constexpr const char* kNoPagina = "No es posible agregar pagina pdf.";
constexpr const char* kNoTexto = "No es posible imprimir texto pdf.";
constexpr const char* kNoLinea = "No es posible imprimir linea pdf.";
constexpr const char* kNoDibujar = "No es posible dibujar imagen pdf: ";
constexpr const char* kNoMedir = "No es posible medir texto pdf.";
constexpr const char* kNoInformacion =
    "No es posible asignar informacion del documento pdf.";

// A font named by the path of a TrueType file.
bool es_truetype(const std::string& nombre) {
  if (nombre.size() < 4) return false;
  std::string fin = nombre.substr(nombre.size() - 4);
  for (char& c : fin)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return fin == ".ttf";
}

// A text in the encoding of the font it is printed in: UTF-8 for the
// TrueType fonts, Windows-1252 for the standard ones.
std::string codificar(HPDF_Font fuente, const std::string& texto) {
  const char* codificacion = HPDF_Font_GetEncodingName(fuente);
  if (codificacion != nullptr && std::strcmp(codificacion, "UTF-8") == 0)
    return nomina::detail::a_utf8(texto);
  return nomina::detail::a_winansi(texto);
}

// The moment as a PDF date, local time without a time zone; false when a
// field is out of its range (libharu checks the day against the month).
bool fecha_pdf(const std::tm& t, HPDF_Date* fecha) {
  const long long anio = t.tm_year + 1900LL, mes = t.tm_mon + 1LL;
  if (anio < 1 || anio > 9999 || mes < 1 || mes > 12 || t.tm_mday < 1 ||
      t.tm_mday > 31 || t.tm_hour < 0 || t.tm_hour > 23 || t.tm_min < 0 ||
      t.tm_min > 59 || t.tm_sec < 0 || t.tm_sec > 60)
    return false;
  fecha->year = static_cast<HPDF_INT>(anio);
  fecha->month = static_cast<HPDF_INT>(mes);
  fecha->day = t.tm_mday;
  fecha->hour = t.tm_hour;
  fecha->minutes = t.tm_min;
  fecha->seconds = std::min(t.tm_sec, 59);  // a leap second
  fecha->ind = ' ';
  return true;
}

// libharu writes a NaN as garbage into the page's content, which spoils what
// comes after it; such values never reach it.
bool finitos(std::initializer_list<float> valores) {
  for (float v : valores)
    if (!std::isfinite(v)) return false;
  return true;
}

// ---- Image files, checked before libharu sees them

// libharu sizes are 32-bit, and so is the largest buffer libpng's simplified
// reader fills.
constexpr std::uint64_t kMaximoImagen = 0xFFFFFFFFu;

// Reads the whole regular file at `ruta`, and its status as it was read.
// Anything else (missing, a directory, a FIFO, which is never waited for)
// gives false.
bool leer_imagen(const std::string& ruta, std::string* bytes, struct stat* st) {
  const int fd =
      ::open(ruta.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return false;
  bool leido = ::fstat(fd, st) == 0 && S_ISREG(st->st_mode) &&
               static_cast<std::uint64_t>(st->st_size) <= kMaximoImagen;
  if (leido) {
    try {
      bytes->resize(static_cast<std::size_t>(st->st_size));
    } catch (const std::bad_alloc&) {
      leido = false;
    }
  }
  std::size_t hecho = 0;
  while (leido && hecho < bytes->size()) {
    const ssize_t n = ::read(fd, bytes->data() + hecho, bytes->size() - hecho);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      leido = n == 0;  // the file shrank: what was there
      bytes->resize(hecho);
      break;
    }
    hecho += static_cast<std::size_t>(n);
  }
  ::close(fd);
  return leido;
}

// The pixels of a PNG file as libharu takes them: 8-bit grey or RGB rows
// from the top, and the alpha channel apart (empty when every pixel is
// opaque).
struct PixelesPng {
  std::uint32_t ancho = 0, alto = 0;
  int canales = 0;  // 1 or 3
  std::unique_ptr<unsigned char[]> color;
  std::unique_ptr<unsigned char[]> alfa;
};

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

// Decodes the whole file with libpng's simplified reader, which reports every
// fault (bad header, bad filter, damaged or short compressed data, missing
// chunks) as a failed call. 16-bit samples are taken as sRGB and reduced to
// 8 bits; palettes are expanded; a gAMA chunk is not applied.
bool decodificar_png(const std::string& archivo, PixelesPng* p) {
  const std::string sin = sin_gama(archivo);
  const std::string& bytes = sin.empty() ? archivo : sin;
  png_image imagen{};
  imagen.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&imagen, bytes.data(), bytes.size())) {
    png_image_free(&imagen);
    return false;
  }
  // Deflate writes at most 1032 bytes for each byte it reads, so a file that
  // claims more pixels than its size can hold is refused before any buffer
  // is made for them. libpng has checked IHDR: bit depth and colour type are
  // bytes 24 and 25 of the file.
  const auto* u = reinterpret_cast<const unsigned char*>(bytes.data());
  const double bits_crudos = static_cast<double>(imagen.width) * imagen.height *
                             muestras_png(u[25]) * u[24];
  const int canales_salida = PNG_IMAGE_SAMPLE_CHANNELS(
      imagen.format & (PNG_FORMAT_FLAG_COLOR | PNG_FORMAT_FLAG_ALPHA));
  const std::uint64_t pixeles = std::uint64_t{imagen.width} * imagen.height;
  if (bits_crudos / 8 > 1032.0 * static_cast<double>(bytes.size()) ||
      pixeles * canales_salida > kMaximoImagen) {
    png_image_free(&imagen);
    return false;
  }
  imagen.format &= PNG_FORMAT_FLAG_COLOR | PNG_FORMAT_FLAG_ALPHA;
  imagen.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
  std::unique_ptr<unsigned char[]> datos(
      new (std::nothrow) unsigned char[pixeles * canales_salida]);
  if (datos == nullptr ||
      !png_image_finish_read(&imagen, nullptr, datos.get(), 0, nullptr)) {
    png_image_free(&imagen);
    return false;
  }

  p->ancho = imagen.width;
  p->alto = imagen.height;
  p->canales = (imagen.format & PNG_FORMAT_FLAG_COLOR) ? 3 : 1;
  if (imagen.format & PNG_FORMAT_FLAG_ALPHA) {
    // The colour samples move to the front of the same buffer; the alpha
    // samples go to a buffer of their own.
    std::unique_ptr<unsigned char[]> alfa(
        new (std::nothrow) unsigned char[pixeles]);
    if (alfa == nullptr) return false;
    const int c = p->canales;
    bool opaca = true;
    for (std::uint64_t i = 0; i < pixeles; ++i) {
      const unsigned char* de = datos.get() + i * (c + 1);
      std::memmove(datos.get() + i * c, de, c);
      alfa[i] = de[c];
      opaca = opaca && de[c] == 0xFF;
    }
    if (!opaca) p->alfa = std::move(alfa);
  }
  p->color = std::move(datos);
  return true;
}

// libjpeg reports a fatal error by calling error_exit, which must not
// return: it jumps back to leer_cabecera_jpeg.
struct LecturaJpeg {
  jpeg_decompress_struct info{};
  jpeg_error_mgr error{};
  std::jmp_buf salto;
};

[[noreturn]] void salir_jpeg(j_common_ptr info) {
  std::longjmp(reinterpret_cast<LecturaJpeg*>(info->client_data)->salto, 1);
}

void callar_jpeg(j_common_ptr, int) {}  // warnings are not printed

// Reads the markers up to the first scan. Only C objects live between setjmp
// and the jump, and `l` points outside this frame.
bool leer_cabecera_jpeg(LecturaJpeg* l, const std::string& bytes) {
  if (setjmp(l->salto) != 0) return false;
  jpeg_create_decompress(&l->info);
  jpeg_mem_src(&l->info, reinterpret_cast<const unsigned char*>(bytes.data()),
               static_cast<unsigned long>(bytes.size()));
  if (jpeg_read_header(&l->info, TRUE) != JPEG_HEADER_OK) return false;
  const int c = l->info.num_components;
  return l->info.image_width > 0 && l->info.image_height > 0 &&
         (c == 1 || c == 3 || c == 4);
}

// A JPEG file that libjpeg can start to decode: its header gives dimensions
// and 1 (grey), 3 (YCbCr or RGB) or 4 (CMYK) components, and a scan begins.
// libharu stores the file as it is.
bool jpeg_legible(const std::string& bytes) {
  auto l = std::make_unique<LecturaJpeg>();
  l->info.err = jpeg_std_error(&l->error);
  l->info.client_data = l.get();
  l->error.error_exit = salir_jpeg;
  l->error.emit_message = callar_jpeg;
  const bool legible = leer_cabecera_jpeg(l.get(), bytes);
  jpeg_destroy_decompress(&l->info);
  return legible;
}

// The image in the document, or nullptr; libharu's own error, if any, is
// left for the caller.
HPDF_Image cargar_png(HPDF_Doc documento, const std::string& bytes) {
  PixelesPng p;
  if (!decodificar_png(bytes, &p)) return nullptr;
  HPDF_Image imagen = HPDF_LoadRawImageFromMem(
      documento, p.color.get(), p.ancho, p.alto,
      p.canales == 3 ? HPDF_CS_DEVICE_RGB : HPDF_CS_DEVICE_GRAY, 8);
  if (imagen == nullptr || p.alfa == nullptr) return imagen;
  HPDF_Image mascara = HPDF_LoadRawImageFromMem(
      documento, p.alfa.get(), p.ancho, p.alto, HPDF_CS_DEVICE_GRAY, 8);
  if (mascara == nullptr || HPDF_Image_AddSMask(imagen, mascara) != HPDF_OK)
    return nullptr;
  return imagen;
}

HPDF_Image cargar_jpeg(HPDF_Doc documento, const std::string& bytes) {
  if (!jpeg_legible(bytes)) return nullptr;
  return HPDF_LoadJpegImageFromMem(
      documento, reinterpret_cast<const HPDF_BYTE*>(bytes.data()),
      static_cast<HPDF_UINT>(bytes.size()));
}

}  // namespace

CL007_IMPRESION::~CL007_IMPRESION() { soltar(); }

// Releases the document and everything that points into it.
void CL007_IMPRESION::soltar() {
  if (documento != nullptr) HPDF_Free(documento);
  documento = nullptr;
  pagina = nullptr;
  fuente = nullptr;
  fuentes_.clear();
  imagenes_.clear();
  utf8_activo_ = false;
}

// libharu's UTF-8 encoder, for the TrueType fonts and, as the document's
// current encoder, for the information strings (written as UTF-16).
void CL007_IMPRESION::activar_utf8() {
  if (utf8_activo_) return;
  HPDF_UseUTFEncodings(documento);
  HPDF_SetCurrentEncoder(documento, "UTF-8");
  utf8_activo_ = true;
}

// One failure of the current step: its text replaces mensaje, and the step
// counts once in fallos however many of its calls fail.
void CL007_IMPRESION::registrar(const std::string& texto) {
  mensaje = texto;
  if (!paso_fallido_) ++fallos;
  paso_fallido_ = true;
}

bool CL007_IMPRESION::fallo(const std::string& texto) {
  if (documento == nullptr || HPDF_GetError(documento) == HPDF_OK) return false;
  HPDF_ResetError(documento);
  registrar(texto);
  return true;
}

// The font of that name in the document, loaded the first time it is asked
// for; nullptr, with the failure recorded, when there is none.
HPDF_Font CL007_IMPRESION::cargar_fuente(const std::string& nombre) {
  const auto cargada = fuentes_.find(nombre);
  if (cargada != fuentes_.end()) return cargada->second;
  HPDF_Font nueva = nullptr;
  if (es_truetype(nombre)) {
    // Embedded; libharu writes only the glyphs the document uses.
    const char* interno =
        HPDF_LoadTTFontFromFile(documento, nombre.c_str(), HPDF_TRUE);
    if (interno != nullptr) {
      activar_utf8();
      nueva = HPDF_GetFont(documento, interno, "UTF-8");
    }
  } else {
    nueva = HPDF_GetFont(documento, nombre.c_str(), kCodificacion);
  }
  if (fallo(kNoFuente + nombre) || nueva == nullptr) {
    registrar(kNoFuente + nombre);
    return nullptr;
  }
  fuentes_.emplace(nombre, nueva);
  return nueva;
}

float CL007_IMPRESION::y_linea(float linea) const {
  return alto - kMargen - tamano * linea - (linea - 1) - desplazamiento;
}

int CL007_IMPRESION::abrir_documento(float ancho_pagina, float alto_pagina,
                                     int orientacion_pagina,
                                     std::string fuente_base,
                                     float tamano_fuente, std::string ruta) {
  soltar();
  paginas = 0;
  mensaje.clear();
  fallos = 0;
  guardado = false;
  empezar_paso();

  if (finitos({ancho_pagina, alto_pagina, tamano_fuente}))
    documento = HPDF_New(nullptr, nullptr);
  if (documento == nullptr) {
    registrar(kNoCrear);
    return 1;
  }
  // Page contents, images and embedded fonts are deflated when written.
  HPDF_SetCompressionMode(documento, HPDF_COMP_ALL);
  ancho = ancho_pagina;
  alto = alto_pagina;
  orientacion = orientacion_pagina;
  fuente = cargar_fuente(fuente_base);
  tamano = tamano_fuente;
  archivo = ruta;
  nombre_fuente = fuente_base;
  tamano_base = tamano_fuente;
  return 0;
}

void CL007_IMPRESION::informacion_documento(std::string titulo,
                                            std::string autor,
                                            std::string creador) {
  if (documento == nullptr) return;
  empezar_paso();
  activar_utf8();
  const std::pair<HPDF_InfoType, const std::string*> textos[] = {
      {HPDF_INFO_TITLE, &titulo},
      {HPDF_INFO_AUTHOR, &autor},
      {HPDF_INFO_CREATOR, &creador}};
  for (const auto& [tipo, texto] : textos)
    if (!texto->empty())
      HPDF_SetInfoAttr(documento, tipo, nomina::detail::a_utf8(*texto).c_str());
  HPDF_Date fecha{};
  if (fecha_pdf(nomina::detail::leer_reloj(), &fecha))
    HPDF_SetInfoDateAttr(documento, HPDF_INFO_CREATION_DATE, fecha);
  else
    registrar(kNoInformacion);
  fallo(kNoInformacion);
}

void CL007_IMPRESION::agregar_pagina() {
  if (documento == nullptr) return;
  empezar_paso();
  pagina = HPDF_AddPage(documento);
  if (fallo(kNoPagina) || pagina == nullptr) {
    pagina = nullptr;
    return;
  }
  HPDF_Page_SetSize(
      pagina, HPDF_PAGE_SIZE_LETTER,
      orientacion == 1 ? HPDF_PAGE_PORTRAIT : HPDF_PAGE_LANDSCAPE);
  if (ancho == 0 || alto == 0) {
    ancho = HPDF_Page_GetWidth(pagina);
    alto = HPDF_Page_GetHeight(pagina);
  } else {
    HPDF_Page_SetWidth(pagina, ancho);
    HPDF_Page_SetHeight(pagina, alto);
  }
  if (fuente != nullptr) HPDF_Page_SetFontAndSize(pagina, fuente, tamano);
  fallo(kNoPagina);
  x = kMargen;
  y = alto - kMargen;
  desplazamiento = 0;
  ++paginas;
}

int CL007_IMPRESION::imprimir_texto(std::string texto, int modo, float pos_x,
                                    float pos_y, std::string nombre,
                                    float tamano_texto) {
  return imprimir(texto, modo, pos_x, pos_y, nombre, tamano_texto, 0);
}

int CL007_IMPRESION::imprimir_derecha(std::string texto, int modo, float pos_x,
                                      float pos_y, std::string nombre,
                                      float tamano_texto) {
  return imprimir(texto, modo, pos_x, pos_y, nombre, tamano_texto, 1);
}

int CL007_IMPRESION::imprimir_centrado(std::string texto, int modo, float pos_x,
                                       float pos_y, std::string nombre,
                                       float tamano_texto) {
  return imprimir(texto, modo, pos_x, pos_y, nombre, tamano_texto, 0.5f);
}

// The text begins `alinear` times its width to the left of pos_x: 0 starts
// it there, 1 ends it there, 0.5 centres it.
int CL007_IMPRESION::imprimir(const std::string& texto, int modo, float pos_x,
                              float pos_y, const std::string& nombre,
                              float tamano_texto, float alinear) {
  if (documento == nullptr || pagina == nullptr) return 0;
  empezar_paso();
  const float y_pedida = modo == 1 ? pos_y : y_linea(pos_y);
  if (!finitos({pos_x, y_pedida, tamano_texto})) {
    registrar(kNoTexto);
    return 0;
  }
  x = pos_x;
  y = y_pedida;

  const bool cambio = !nombre.empty() || tamano_texto != 0;
  if (cambio) {
    if (tamano_texto > tamano && modo == 2) {
      const float d = tamano_texto - tamano;
      y -= d;
      desplazamiento += d;
    }
    if (!nombre.empty()) {
      HPDF_Font otra = cargar_fuente(nombre);
      if (otra != nullptr) fuente = otra;
    }
    if (tamano_texto != 0) tamano = tamano_texto;
    if (fuente != nullptr) HPDF_Page_SetFontAndSize(pagina, fuente, tamano);
    fallo(kNoTexto);
  }

  int impreso = 0;
  if (y >= kMargen && fuente != nullptr) {
    const std::string codificado = codificar(fuente, texto);
    if (alinear != 0) x -= alinear * medir(fuente, codificado, tamano);
    HPDF_Page_BeginText(pagina);
    HPDF_Page_TextOut(pagina, x, y, codificado.c_str());
    HPDF_Page_EndText(pagina);
    impreso = fallo(kNoTexto) ? 0 : 1;
  }

  if (cambio) {
    fuente = cargar_fuente(nombre_fuente);
    tamano = tamano_base;
    if (fuente != nullptr) HPDF_Page_SetFontAndSize(pagina, fuente, tamano);
    fallo(kNoTexto);
  }
  return impreso;
}

// The width of a text already in the font's encoding, up to its first NUL
// byte as libharu prints it.
float CL007_IMPRESION::medir(HPDF_Font con, const std::string& codificado,
                             float tamano_texto) {
  const char* c = codificado.c_str();
  const HPDF_TextWidth medida =
      HPDF_Font_TextWidth(con, reinterpret_cast<const HPDF_BYTE*>(c),
                          static_cast<HPDF_UINT>(std::strlen(c)));
  return static_cast<float>(medida.width) * tamano_texto / 1000;
}

float CL007_IMPRESION::ancho_texto(std::string texto, std::string nombre,
                                   float tamano_texto) {
  if (documento == nullptr) return 0;
  empezar_paso();
  if (!std::isfinite(tamano_texto)) {
    registrar(kNoMedir);
    return 0;
  }
  HPDF_Font con = fuente;  // between texts, the base font
  if (!nombre.empty()) {
    HPDF_Font otra = cargar_fuente(nombre);
    if (otra != nullptr) con = otra;
  }
  if (con == nullptr) return 0;
  return medir(con, codificar(con, texto),
               tamano_texto != 0 ? tamano_texto : tamano_base);
}

void CL007_IMPRESION::imprimir_linea(int modo, float x1, float y1, float x2,
                                     float y2, float linea, float grosor,
                                     float ajuste) {
  if (documento == nullptr || pagina == nullptr) return;
  empezar_paso();
  if (modo == 2) y1 = y2 = y_linea(linea) + ajuste;
  if (!finitos({x1, y1, x2, y2, grosor})) {
    registrar(kNoLinea);
    return;
  }
  if (grosor == 0)
    HPDF_Page_SetRGBStroke(pagina, 0, 0, 0);
  else
    HPDF_Page_SetRGBStroke(pagina, kGrisBarra, kGrisBarra, kGrisBarra);
  HPDF_Page_SetLineWidth(pagina, grosor);
  HPDF_Page_MoveTo(pagina, x1, y1);
  HPDF_Page_LineTo(pagina, x2, y2);
  HPDF_Page_Stroke(pagina);
  fallo(kNoLinea);
}

const CL007_IMPRESION::ImagenGuardada* CL007_IMPRESION::cargar_imagen(
    const std::string& ruta, int tipo) {
  auto identidad = [](const struct stat& st) {
    Identidad id;
    id.dispositivo = static_cast<std::uint64_t>(st.st_dev);
    id.nodo = static_cast<std::uint64_t>(st.st_ino);
    id.largo = static_cast<std::uint64_t>(st.st_size);
    id.modificado =
        static_cast<std::uint64_t>(st.st_mtim.tv_sec) * 1000000000u +
        static_cast<std::uint64_t>(st.st_mtim.tv_nsec);
    return id;
  };
  struct stat st;
  if (::stat(ruta.c_str(), &st) != 0) return nullptr;
  const auto guardada = imagenes_.find(ruta);
  if (guardada != imagenes_.end() && guardada->second.tipo == tipo &&
      guardada->second.identidad == identidad(st))
    return &guardada->second;

  std::string bytes;
  if (!leer_imagen(ruta, &bytes, &st)) return nullptr;
  HPDF_Image imagen =
      tipo == 1 ? cargar_png(documento, bytes) : cargar_jpeg(documento, bytes);
  if (imagen == nullptr || HPDF_GetError(documento) != HPDF_OK) return nullptr;
  ImagenGuardada& nueva = imagenes_[ruta];
  nueva.tipo = tipo;
  nueva.identidad = identidad(st);  // of the file as it was read
  nueva.imagen = imagen;
  nueva.ancho = static_cast<float>(HPDF_Image_GetWidth(imagen));
  nueva.alto = static_cast<float>(HPDF_Image_GetHeight(imagen));
  return &nueva;
}

void CL007_IMPRESION::imprimir_imagen(std::string ruta, int tipo,
                                      float ancho_caja, float alto_caja,
                                      float pos_x, float pos_y) {
  if (documento == nullptr || pagina == nullptr) return;
  empezar_paso();
  if (!finitos({ancho_caja, alto_caja, pos_x, pos_y})) {
    registrar(kNoDibujar + ruta);
    return;
  }
  const ImagenGuardada* imagen = cargar_imagen(ruta, tipo == 1 ? 1 : 2);
  if (fallo(kNoImagen + ruta) || imagen == nullptr) {
    registrar(kNoImagen + ruta);
    return;
  }
  HPDF_Page_DrawImage(pagina, imagen->imagen, pos_x, pos_y,
                      std::min(ancho_caja, imagen->ancho),
                      std::min(alto_caja, imagen->alto));
  fallo(kNoImagen + ruta);
}

void CL007_IMPRESION::cerrar_documento() {
  if (documento == nullptr) return;
  empezar_paso();
  guardado = HPDF_SaveToFile(documento, archivo.c_str()) == HPDF_OK;
  if (!guardado) registrar(kNoGuardar + archivo);
  soltar();
}
