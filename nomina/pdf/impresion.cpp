// PDF printing over libharu.
//
// libharu is used without an error handler: a failed call records its error
// in the document, and while an error is recorded the document refuses every
// further call, saving included. Each operation therefore checks the document
// after its libharu calls, turns a recorded error into `mensaje` and clears
// it, so that one bad font name or image file skips only its own step.
//
// Two things go below libharu's documented calls, through the headers it
// installs (hpdf_doc.h, hpdf_objects.h; libharu 2.3): the information
// dictionary (`info`) gets UTF-16BE strings as binary objects, and a PNG's
// image object is a dictionary stream whose samples are deflated already
// and read, when the document is written, from the prepared image.
#include "nomina/pdf/impresion.h"

#include <fcntl.h>
#include <hpdf.h>
#include <hpdf_doc.h>
#include <hpdf_objects.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

#include "nomina/dates/fechas.h"
#include "nomina/dates/internal/reloj.h"
#include "nomina/pdf/internal/imagenes.h"
#include "nomina/pdf/internal/truetype.h"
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

using nomina::detail::IdentidadArchivo;
using nomina::detail::ImagenLista;
using nomina::detail::Preparacion;

IdentidadArchivo identidad_de(const struct stat& st) {
  IdentidadArchivo id;
  id.dispositivo = static_cast<std::uint64_t>(st.st_dev);
  id.nodo = static_cast<std::uint64_t>(st.st_ino);
  id.largo = static_cast<std::uint64_t>(st.st_size);
  id.modificado = static_cast<std::uint64_t>(st.st_mtim.tv_sec) * 1000000000u +
                  static_cast<std::uint64_t>(st.st_mtim.tv_nsec);
  return id;
}

// The identity of the file at that path now; all zeros when there is none.
IdentidadArchivo identidad_actual(const std::string& ruta) {
  struct stat st;
  if (::stat(ruta.c_str(), &st) != 0) return {};
  return identidad_de(st);
}

// Reads the whole regular file at `ruta`, of at most `maximo` bytes, and its
// status as it was read. Anything else (missing, a directory, a FIFO, which
// is never waited for) gives false.
bool leer_regular(const std::string& ruta, std::uint64_t maximo,
                  std::string* bytes, struct stat* st) {
  const int fd =
      ::open(ruta.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return false;
  bool leido = ::fstat(fd, st) == 0 && S_ISREG(st->st_mode) &&
               static_cast<std::uint64_t>(st->st_size) <= maximo;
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

// libharu sizes are 32-bit; no real image or font file comes near.
constexpr std::uint64_t kMaximoImagen = 0xFFFFFFFFu;
constexpr std::uint64_t kMaximoFuente = 256u << 20;

// ---- Images prepared once per process

// The images prepared so far, by path and kind, with the identity of the
// file they were read from; the least recently used go first once there are
// more than kEntradas or they hold more than kBytes.
class ImagenesPreparadas {
 public:
  static ImagenesPreparadas& todas() {
    static auto* unica = new ImagenesPreparadas;  // never destroyed
    return *unica;
  }

  // What was prepared from that file: the image, or nullptr with *danada
  // telling whether the file was found damaged, or not prepared yet.
  std::shared_ptr<const ImagenLista> buscar(const std::string& clave,
                                            const IdentidadArchivo& id,
                                            bool* danada) {
    std::lock_guard<std::mutex> cerrojo(m_);
    *danada = false;
    const auto e = entradas_.find(clave);
    if (e == entradas_.end() || !(e->second.identidad == id)) return nullptr;
    e->second.uso = ++reloj_;
    *danada = e->second.imagen == nullptr;
    return e->second.imagen;
  }

  void guardar(const std::string& clave, const IdentidadArchivo& id,
               std::shared_ptr<const ImagenLista> imagen) {
    std::lock_guard<std::mutex> cerrojo(m_);
    auto& e = entradas_[clave];
    if (e.imagen != nullptr) bytes_ -= tamano(*e.imagen);
    e = {id, std::move(imagen), ++reloj_};
    if (e.imagen != nullptr) bytes_ += tamano(*e.imagen);
    while (entradas_.size() > kEntradas || bytes_ > kBytes) {
      auto vieja = entradas_.begin();
      for (auto i = entradas_.begin(); i != entradas_.end(); ++i)
        if (i->second.uso < vieja->second.uso) vieja = i;
      if (vieja->second.imagen != nullptr)
        bytes_ -= tamano(*vieja->second.imagen);
      entradas_.erase(vieja);
    }
  }

 private:
  static constexpr std::size_t kEntradas = 64;
  static constexpr std::size_t kBytes = std::size_t{64} << 20;
  struct Entrada {
    IdentidadArchivo identidad;
    std::shared_ptr<const ImagenLista> imagen;  // nullptr: damaged
    std::uint64_t uso = 0;
  };
  static std::size_t tamano(const ImagenLista& i) {
    return i.datos.size() + i.alfa.size();
  }
  std::mutex m_;
  std::unordered_map<std::string, Entrada> entradas_;
  std::size_t bytes_ = 0;
  std::uint64_t reloj_ = 0;
};

// libharu writes the Filter entry of a stream from the filter it applies
// itself when the document is saved; the samples are deflated already, so
// the entry is written here instead.
HPDF_STATUS filtro_desinflado(HPDF_Dict, HPDF_Stream destino) {
  return HPDF_Stream_WriteStr(destino, "/Filter /FlateDecode\012");
}

}  // namespace

// Where the stream of a deflated image reads its bytes from when the
// document is written: the prepared image, held until the document goes.
struct nomina::detail::LecturaImagen {
  std::shared_ptr<const ImagenLista> imagen;
  const std::string* datos = nullptr;
  std::size_t posicion = 0;
};

namespace {

using nomina::detail::LecturaImagen;

LecturaImagen& lectura_de(HPDF_Stream s) {
  return *static_cast<LecturaImagen*>(s->attr);
}

HPDF_STATUS leer_lectura(HPDF_Stream s, HPDF_BYTE* destino, HPDF_UINT* largo) {
  LecturaImagen& l = lectura_de(s);
  const std::size_t n =
      std::min<std::size_t>(*largo, l.datos->size() - l.posicion);
  std::memcpy(destino, l.datos->data() + l.posicion, n);
  l.posicion += n;
  const bool fin = n < *largo;
  *largo = static_cast<HPDF_UINT>(n);
  return fin ? HPDF_STREAM_EOF : HPDF_OK;
}

HPDF_STATUS buscar_lectura(HPDF_Stream s, HPDF_INT pos, HPDF_WhenceMode modo) {
  LecturaImagen& l = lectura_de(s);
  const long long base = modo == HPDF_SEEK_SET ? 0
                         : modo == HPDF_SEEK_CUR
                             ? static_cast<long long>(l.posicion)
                             : static_cast<long long>(l.datos->size());
  const long long nueva = base + pos;
  if (nueva < 0 || nueva > static_cast<long long>(l.datos->size()))
    return HPDF_STREAM_EOF;
  l.posicion = static_cast<std::size_t>(nueva);
  return HPDF_OK;
}

HPDF_INT32 decir_lectura(HPDF_Stream s) {
  return static_cast<HPDF_INT32>(lectura_de(s).posicion);
}

HPDF_UINT32 medir_lectura(HPDF_Stream s) {
  return static_cast<HPDF_UINT32>(lectura_de(s).datos->size());
}

// An image object holding samples deflated already, as HPDF_LoadRawImage*
// would make it had it deflated them when the document is written. Its
// stream reads the samples from the prepared image when the document is
// written, instead of holding a copy of them.
HPDF_Image imagen_desinflada(HPDF_Doc documento, std::uint32_t ancho,
                             std::uint32_t alto, const char* espacio,
                             LecturaImagen* lectura) {
  HPDF_Dict imagen = HPDF_DictStream_New(documento->mmgr, documento->xref);
  if (imagen == nullptr) return nullptr;
  HPDF_Stream_Free(imagen->stream);
  imagen->stream =
      HPDF_CallbackReader_New(documento->mmgr, leer_lectura, buscar_lectura,
                              decir_lectura, medir_lectura, lectura);
  if (imagen->stream == nullptr) return nullptr;
  imagen->header.obj_class |= HPDF_OSUBCLASS_XOBJECT;
  HPDF_STATUS r = HPDF_Dict_AddName(imagen, "Type", "XObject");
  r |= HPDF_Dict_AddName(imagen, "Subtype", "Image");
  r |= HPDF_Dict_AddName(imagen, "ColorSpace", espacio);
  r |= HPDF_Dict_AddNumber(imagen, "Width", static_cast<HPDF_INT32>(ancho));
  r |= HPDF_Dict_AddNumber(imagen, "Height", static_cast<HPDF_INT32>(alto));
  r |= HPDF_Dict_AddNumber(imagen, "BitsPerComponent", 8);
  imagen->filter = HPDF_STREAM_FILTER_NONE;
  imagen->write_fn = filtro_desinflado;
  return r == HPDF_OK ? imagen : nullptr;
}

// The prepared image stored in the document, or nullptr; libharu's own
// error, if any, is left for the caller. `lecturas` keeps what the image's
// streams read until the document goes.
HPDF_Image guardar_imagen(
    HPDF_Doc documento, const std::shared_ptr<const ImagenLista>& i,
    std::vector<std::shared_ptr<LecturaImagen>>* lecturas) {
  if (i->tipo == 2)
    return HPDF_LoadJpegImageFromMem(
        documento, reinterpret_cast<const HPDF_BYTE*>(i->datos.data()),
        static_cast<HPDF_UINT>(i->datos.size()));
  auto lectura = [&](const std::string& datos) {
    lecturas->push_back(std::make_shared<LecturaImagen>());
    lecturas->back()->imagen = i;
    lecturas->back()->datos = &datos;
    return lecturas->back().get();
  };
  HPDF_Image imagen = imagen_desinflada(
      documento, i->ancho, i->alto,
      i->canales == 3 ? "DeviceRGB" : "DeviceGray", lectura(i->datos));
  if (imagen == nullptr || i->alfa.empty()) return imagen;
  HPDF_Image mascara = imagen_desinflada(documento, i->ancho, i->alto,
                                         "DeviceGray", lectura(i->alfa));
  if (mascara == nullptr || HPDF_Image_AddSMask(imagen, mascara) != HPDF_OK)
    return nullptr;
  return imagen;
}

}  // namespace

// ---- libharu handles kept from document to document

// A libharu handle keeps, across HPDF_NewDoc, the font definitions and
// encoders it has loaded: the standard fonts' metrics, the UTF-8 encoder and
// each TrueType file, parsed once. Only the document's own objects go at
// HPDF_FreeDoc.
struct nomina::detail::MotorPdf {
  HPDF_Doc doc = nullptr;
  bool utf8 = false;  // libharu's UTF-8 encoders are loaded
  // Each TrueType file this handle has read, with the identity it had and
  // the name libharu gave it ("" when it was refused).
  struct Truetype {
    IdentidadArchivo identidad;
    std::string interno;
  };
  std::unordered_map<std::string, Truetype> truetype;

  // Whether every font file read is still the file that was read.
  bool vigente() const {
    for (const auto& [ruta, t] : truetype)
      if (!(identidad_actual(ruta) == t.identidad)) return false;
    return true;
  }
};

namespace {

using nomina::detail::MotorPdf;

// The handles of no open document. A handle taken back whose fonts' files
// have changed is released instead, and so is one beyond kLibres.
class Motores {
 public:
  static Motores& todos() {
    static auto* unico = new Motores;  // never destroyed
    return *unico;
  }

  MotorPdf* tomar() {
    for (;;) {
      MotorPdf* m = nullptr;
      {
        std::lock_guard<std::mutex> cerrojo(m_);
        if (libres_.empty()) break;
        m = libres_.back();
        libres_.pop_back();
      }
      if (m->vigente() && HPDF_NewDoc(m->doc) == HPDF_OK) return m;
      liberar(m);
    }
    auto m = std::make_unique<MotorPdf>();
    m->doc = HPDF_New(nullptr, nullptr);
    return m->doc != nullptr ? m.release() : nullptr;
  }

  void devolver(MotorPdf* m) {
    HPDF_FreeDoc(m->doc);
    {
      std::lock_guard<std::mutex> cerrojo(m_);
      if (libres_.size() < kLibres) {
        libres_.push_back(m);
        return;
      }
    }
    liberar(m);
  }

 private:
  static constexpr std::size_t kLibres = 8;
  static void liberar(MotorPdf* m) {
    HPDF_Free(m->doc);
    delete m;
  }
  std::mutex m_;
  std::vector<MotorPdf*> libres_;
};

}  // namespace

CL007_IMPRESION::~CL007_IMPRESION() { soltar(); }

// Releases the document and everything that points into it; the handle goes
// back for the next document.
void CL007_IMPRESION::soltar() {
  if (motor_ != nullptr) Motores::todos().devolver(motor_);
  motor_ = nullptr;
  documento = nullptr;
  pagina = nullptr;
  fuente = nullptr;
  fuente_pagina_ = nullptr;
  fuentes_.clear();
  imagenes_.clear();
  lecturas_.clear();  // after the document, whose streams read them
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

// The name libharu knows a TrueType file by in this handle, loaded the first
// time: the file must be a regular file and a font libharu can read
// (truetype_valida). libharu is given exactly the bytes checked, through a
// memory file it keeps open to embed the glyphs when the document is saved.
// nullptr when the file is refused.
const char* CL007_IMPRESION::cargar_truetype(const std::string& ruta) {
  const auto leida = motor_->truetype.find(ruta);
  if (leida != motor_->truetype.end())
    return leida->second.interno.empty() ? nullptr
                                         : leida->second.interno.c_str();
  std::string bytes;
  struct stat st {};
  MotorPdf::Truetype t;
  if (leer_regular(ruta, kMaximoFuente, &bytes, &st)) {
    t.identidad = identidad_de(st);
    if (nomina::detail::truetype_valida(bytes)) {
      const int fd = memfd_create("fuente", MFD_CLOEXEC);
      std::size_t hecho = 0;
      while (fd >= 0 && hecho < bytes.size()) {
        const ssize_t n =
            ::write(fd, bytes.data() + hecho, bytes.size() - hecho);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        hecho += static_cast<std::size_t>(n);
      }
      if (fd >= 0 && hecho == bytes.size()) {
        const std::string memoria = "/proc/self/fd/" + std::to_string(fd);
        const char* interno =
            HPDF_LoadTTFontFromFile(documento, memoria.c_str(), HPDF_TRUE);
        if (interno != nullptr) t.interno = interno;
      }
      if (fd >= 0) ::close(fd);
    }
  } else {
    t.identidad = identidad_actual(ruta);
  }
  const auto& guardada = motor_->truetype[ruta] = std::move(t);
  return guardada.interno.empty() ? nullptr : guardada.interno.c_str();
}

// The font of that name in the document, loaded the first time it is asked
// for; nullptr, with the failure recorded, when there is none.
HPDF_Font CL007_IMPRESION::cargar_fuente(const std::string& nombre) {
  const auto cargada = fuentes_.find(nombre);
  if (cargada != fuentes_.end()) return cargada->second;
  HPDF_Font nueva = nullptr;
  if (es_truetype(nombre)) {
    // Embedded; libharu writes only the glyphs the document uses.
    const char* interno = cargar_truetype(nombre);
    if (interno != nullptr) {
      if (!motor_->utf8)
        motor_->utf8 = HPDF_UseUTFEncodings(documento) == HPDF_OK;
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
    motor_ = Motores::todos().tomar();
  if (motor_ != nullptr) documento = motor_->doc;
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
  // No encoder is set on the document: a text that PDFDocEncoding holds is
  // written as its bytes, any other as UTF-16BE bytes in a hexadecimal
  // string, which libharu writes as it is.
  const struct {
    HPDF_InfoType tipo;
    const char* clave;
    const std::string* texto;
  } textos[] = {{HPDF_INFO_TITLE, "Title", &titulo},
                {HPDF_INFO_AUTHOR, "Author", &autor},
                {HPDF_INFO_CREATOR, "Creator", &creador}};
  for (const auto& t : textos) {
    if (t.texto->empty()) continue;
    bool utf16 = false;
    std::string valor = nomina::detail::texto_informacion(*t.texto, &utf16);
    if (!utf16) {
      HPDF_SetInfoAttr(documento, t.tipo, valor.c_str());
      continue;
    }
    // The entry is made (and the dictionary with it), then given its value.
    if (HPDF_SetInfoAttr(documento, t.tipo, "") != HPDF_OK ||
        documento->info == nullptr)
      continue;
    HPDF_Binary binario = HPDF_Binary_New(
        documento->mmgr, reinterpret_cast<HPDF_BYTE*>(valor.data()),
        static_cast<HPDF_UINT>(valor.size()));
    if (binario != nullptr) HPDF_Dict_Add(documento->info, t.clave, binario);
  }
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
  fuente_pagina_ = nullptr;
  poner_fuente();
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

// The current font and size on the page, unless the page has them already.
void CL007_IMPRESION::poner_fuente() {
  if (fuente == nullptr ||
      (fuente == fuente_pagina_ && tamano == tamano_pagina_))
    return;
  if (HPDF_Page_SetFontAndSize(pagina, fuente, tamano) == HPDF_OK) {
    fuente_pagina_ = fuente;
    tamano_pagina_ = tamano;
  }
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
  }

  int impreso = 0;
  if (y >= kMargen && fuente != nullptr) {
    poner_fuente();
    fallo(kNoTexto);
    const std::string codificado = codificar(fuente, texto);
    if (alinear != 0) x -= alinear * medir(fuente, codificado, tamano);
    HPDF_Page_BeginText(pagina);
    HPDF_Page_TextOut(pagina, x, y, codificado.c_str());
    HPDF_Page_EndText(pagina);
    impreso = fallo(kNoTexto) ? 0 : 1;
  }

  // Back to the base font; the page gets it when a text needs it.
  if (cambio) {
    fuente = cargar_fuente(nombre_fuente);
    tamano = tamano_base;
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

// The image stored in the document for that file, stored the first time.
// The file is prepared (checked, decoded, deflated) once per process and
// identity of the file, and its prepared form stored in each document.
const CL007_IMPRESION::ImagenGuardada* CL007_IMPRESION::cargar_imagen(
    const std::string& ruta, int tipo) {
  const IdentidadArchivo ahora = identidad_actual(ruta);
  if (ahora == IdentidadArchivo{}) return nullptr;
  const auto guardada = imagenes_.find(ruta);
  if (guardada != imagenes_.end() && guardada->second.tipo == tipo &&
      guardada->second.identidad == ahora)
    return &guardada->second;

  ImagenesPreparadas& preparadas = ImagenesPreparadas::todas();
  const std::string clave = std::to_string(tipo) + ruta;
  IdentidadArchivo identidad = ahora;
  bool danada = false;
  std::shared_ptr<const ImagenLista> lista =
      preparadas.buscar(clave, ahora, &danada);
  if (danada) return nullptr;
  if (lista == nullptr) {
    std::string bytes;
    struct stat st;
    if (!leer_regular(ruta, kMaximoImagen, &bytes, &st)) return nullptr;
    identidad = identidad_de(st);  // of the file as it was read
    auto nueva = std::make_shared<ImagenLista>();
    const Preparacion r = nomina::detail::preparar_imagen(
        bytes, tipo, limite_pixeles, nueva.get());
    if (r == Preparacion::demasiado_grande) return nullptr;
    if (r == Preparacion::danada) nueva = nullptr;
    preparadas.guardar(clave, identidad, nueva);
    if (nueva == nullptr) return nullptr;
    lista = std::move(nueva);
  }
  // Prepared for a program that allowed more pixels than this one.
  if (std::uint64_t{lista->ancho} * lista->alto > limite_pixeles)
    return nullptr;

  HPDF_Image imagen = guardar_imagen(documento, lista, &lecturas_);
  if (imagen == nullptr || HPDF_GetError(documento) != HPDF_OK) return nullptr;
  ImagenGuardada& nueva = imagenes_[ruta];
  nueva.tipo = tipo;
  nueva.identidad = identidad;
  nueva.imagen = imagen;
  nueva.ancho = static_cast<float>(lista->ancho);
  nueva.alto = static_cast<float>(lista->alto);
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
