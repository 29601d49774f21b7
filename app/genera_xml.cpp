#include "genera_xml.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>

#include "bloques.h"
#include "destino.h"
#include "escaneo.h"
#include "formato.h"
#include "nomina/text/utf8.h"

namespace {

using namespace conversor;

constexpr char kCabecera[] =
    "<?xml version='1.0' encoding='UTF-8'?>\n"
    "<contenido>\n"
    "<usuario> USUARIO </usuario>\n"
    "<password> PASSWORD </password>\n"
    "<empresa numero='000'>\n";
constexpr char kPie[] = "</empresa>\n</contenido>\n";

constexpr char kTextoSinOrigen[] = "ERROR: No existe el archivo de origen.";
constexpr char kTextoSinDestino[] =
    "ERROR: No fue posible crear archivo de salida ";
constexpr char kTextoFallaLectura[] =
    "ERROR: No fue posible leer completo el archivo de origen.";
constexpr char kTextoFallaEscritura[] =
    "ERROR: No fue posible escribir completo el archivo de salida.";
constexpr char kTextoSinMemoria[] =
    "ERROR: No hay memoria suficiente para la conversi\xC3\xB3n.";
constexpr char kTextoNoEsTexto[] =
    "ERROR: El archivo de origen no es un extracto de texto.";
constexpr char kTextoSinGuardar[] =
    "ERROR: No fue posible guardar una l\xC3\xADnea larga del extracto en el "
    "directorio temporal.";
constexpr char kTextoSinRespaldo[] =
    "ERROR: No fue posible respaldar el archivo de salida; queda como estaba.";

// Where the messages go: standard output, unless the document does.
std::FILE* mensajes = stdout;

void decir(const char* linea) {
  std::fputs(linea, mensajes);
  std::fputc('\n', mensajes);
  std::fflush(mensajes);
}

// The line that follows a message on standard error, naming the file and
// the system's reason.
void detallar(const std::string& detalle) {
  std::fprintf(stderr, "tarelk_07: %s\n", detalle.c_str());
}

// The extract's lines, one at a time, into the document.
class Conversion {
 public:
  Conversion(Salida& salida, Lector& lector, Resumen& resumen)
      : salida_(salida),
        lector_(lector),
        resumen_(resumen),
        escritor_(salida),
        con_codigo_(campos_con_codigo()) {}

  void linea(const Linea& l) {
    ++numero_;
    if (l.entera) {
      entera(l.texto);
    } else {
      larga(l.texto);
    }
  }

 private:
  // A line held whole. The usual record (valid UTF-8, no NUL byte, nothing
  // to replace) is written as it is; any other is first made over into
  // scratch: read as ISO-8859-15 when it is not UTF-8, cut at a NUL byte
  // (its later fields are empty), characters replaced.
  void entera(std::string_view linea) {
    std::array<Posicion, kEscaneo> fin;
    Examen x;
    if (!examinar(linea, fin.data(), x)) {
      if (!linea.empty() && linea != "\r") resumen_.omitidas.anotar(numero_);
      return;
    }
    registro(linea, fin.data(), x);
  }

  // A record, whose first kCampos separators are at `fin`.
  void registro(std::string_view linea, const Posicion* fin, const Examen& x) {
    ++resumen_.empleados;
    if (x.latin) resumen_.latinas.anotar(numero_);
    if (x.tal_cual) {
      escribir(linea, fin, x.e);
      return;
    }
    char* rehecho = espacio();
    Normalizador n;
    n.empezar(x.latin);
    std::size_t largo = n.pieza(
        linea.substr(0, x.leidos == 0 ? 0 : fin[x.leidos - 1] + 1), rehecho);
    largo += rellenar(n, x.leidos, rehecho + largo);
    const std::string_view hecho(rehecho, largo);
    std::array<Posicion, kEscaneo> otro_fin;
    Exploracion e;
    explorar(hecho, otro_fin.data(), e);
    escribir(hecho, otro_fin.data(), e);
  }

  // A line with nothing to make over: straight into the output when there
  // is nothing to escape either, piece by piece (here one piece) otherwise.
  void escribir(std::string_view linea, const Posicion* fin,
                const Exploracion& e) {
    if (!e.escapar && escribir_directo(salida_, linea, fin, e.recorte)) return;
    escritor_.empezar(espacios_en_codigos(linea, fin));
    escritor_.pieza(linea.substr(0, fin[kCampos - 1] + 1));
    escritor_.terminar();
  }

  // A line too long to hold. A first reading of its pieces says whether it
  // is a record and how its fields are to be read; then the bytes its
  // fields take are read again, made over and written piece by piece.
  void larga(std::string_view primera) {
    Rastreo rastreo(con_codigo_);
    rastreo.pieza(primera);
    std::string_view p;
    while (!rastreo.completo() && lector_.pieza(p)) rastreo.pieza(p);
    lector_.guardar(false);
    if (lector_.fallo()) return;
    if (!rastreo.completo()) {
      resumen_.omitidas.anotar(numero_);
      return;
    }
    ++resumen_.empleados;
    if (rastreo.latin()) resumen_.latinas.anotar(numero_);
    char* rehecho = espacio();
    Normalizador n;
    n.empezar(rastreo.latin());
    escritor_.empezar(rastreo.con_espacio());
    const std::uint64_t total = rastreo.fin_leidos();
    for (std::uint64_t desde = 0; desde < total && !salida_.fallo();) {
      const std::size_t trozo = static_cast<std::size_t>(
          std::min<std::uint64_t>(kBloque, total - desde));
      std::string_view bytes;
      if (!lector_.releer(desde, trozo, bytes)) return;
      escritor_.pieza(std::string_view(rehecho, n.pieza(bytes, rehecho)));
      desde += trozo;
    }
    escritor_.pieza(
        std::string_view(rehecho, rellenar(n, rastreo.leidos(), rehecho)));
    escritor_.terminar();
  }

  // Ends a made-over text: the fields after a NUL byte are there, empty.
  std::size_t rellenar(Normalizador& n, std::size_t leidos, char* o) {
    std::size_t largo = n.terminar(o);
    std::memset(o + largo, '|', kCampos - leidos);
    resumen_.sustituidos.anotar(numero_, n.sustituidos());
    return largo + kCampos - leidos;
  }

  // Scratch for a made-over line or piece, with its slack.
  char* espacio() {
    if (!rehecho_) {
      rehecho_.reset(
          new char[Normalizador::espacio(kLineaMaxima) + kCampos + kHolgura]);
    }
    return rehecho_.get();
  }

  Salida& salida_;
  Lector& lector_;
  Resumen& resumen_;
  EscritorPiezas escritor_;
  const std::array<bool, kCampos> con_codigo_;
  std::uint64_t numero_ = 0;  // of the line being converted
  std::unique_ptr<char[]> rehecho_;
};

// True when the extract's first bytes are not text: NUL bytes, with no
// line among them that is a record, or so many of them (a quarter) that the
// file is a program, an image, or UTF-16 without its byte-order mark.
bool no_es_texto(std::string_view comienzo) {
  if (comienzo.empty() ||
      std::memchr(comienzo.data(), '\0', comienzo.size()) == nullptr) {
    return false;
  }
  if (static_cast<std::size_t>(
          std::count(comienzo.begin(), comienzo.end(), '\0')) *
          4 >
      comienzo.size()) {
    return true;
  }
  std::size_t separadores = 0;
  for (char c : comienzo) {
    if (c == '\n') {
      if (separadores >= kCampos) return false;
      separadores = 0;
    } else {
      separadores += c == '|';
    }
  }
  return separadores < kCampos;
}

// `st` is the extract's, from fstat() on `fuente`.
Estado convertir(int fuente, const struct stat& st, const std::string& origen,
                 const std::string& ruta, Resumen& resumen) {
  const bool hilos = !S_ISREG(st.st_mode) ||
                     static_cast<std::uint64_t>(st.st_size) > kUmbralHilos;
  // The extract's first block is read before the document is touched, so
  // that one that is not text leaves everything as it was.
  Lector lector(fuente);
  if (no_es_texto(lector.comienzo())) {
    decir(kTextoNoEsTexto);
    detallar(origen + ": tiene bytes nulos y ninguna l\xC3\xADnea de " +
             std::to_string(kCampos) +
             " campos (un extracto en UTF-16 se lee con su marca de orden de "
             "bytes)");
    return kNoEsTexto;
  }
  Destino destino;
  switch (destino.abrir(ruta, st)) {
    case Apertura::kAbierta:
      break;
    case Apertura::kImposible:
      decir(kTextoSinDestino);
      detallar(destino.motivo());
      return kSinDestino;
    case Apertura::kSinRespaldo:
      decir(kTextoSinRespaldo);
      detallar(destino.motivo());
      return kSinRespaldo;
  }
  bool leido, escrito;
  int error_escritura;
  {
    // In place, the document is written by this thread, which receives
    // the signals: none of its writes can follow the backup's copying back.
    Salida salida(destino.fd(), hilos && !destino.en_sitio());
    salida.poner(kCabecera);
    Conversion conversion(salida, lector, resumen);
    Linea linea;
    while (!salida.fallo() && !lector.fallo() && lector.siguiente(linea)) {
      conversion.linea(linea);
    }
    leido = !lector.fallo();
    if (leido) salida.poner(kPie);
    escrito = salida.cerrar();
    error_escritura = salida.error();
  }
  if (!escrito) {
    destino.abandonar();
    decir(kTextoFallaEscritura);
    detallar(ruta + ": " + std::strerror(error_escritura));
    return kIncompleto;
  }
  if (!leido) {
    destino.abandonar();
    if (lector.falla() == Lector::Falla::kGuardado) {
      decir(kTextoSinGuardar);
      detallar(lector.motivo());
    } else {
      decir(kTextoFallaLectura);
      detallar(origen + ": " + lector.motivo());
    }
    return kIncompleto;
  }
  if (!destino.terminar()) {
    decir(kTextoFallaEscritura);
    detallar(destino.motivo());
    return kIncompleto;
  }
  return sin_registros(resumen) ? kSinRegistros : kHecho;
}

}  // namespace

std::FILE* flujo_de_mensajes(const std::string& destino) {
  struct stat documento, salida;
  const bool a_la_salida = stat(destino.c_str(), &documento) == 0 &&
                           fstat(STDOUT_FILENO, &salida) == 0 &&
                           documento.st_dev == salida.st_dev &&
                           documento.st_ino == salida.st_ino;
  return a_la_salida ? stderr : stdout;
}

Estado genera_xml(const std::string& origen, const std::string& destino,
                  Resumen* resumen) {
  mensajes = flujo_de_mensajes(destino);
  atender_senales(fileno(mensajes));
  int fuente = ::open(origen.c_str(), O_RDONLY | O_CLOEXEC);
  int error = errno;
  struct stat st;
  if (fuente >= 0) {
    error = fstat(fuente, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : 0;
    if (error != 0) {
      ::close(fuente);
      fuente = -1;
    }
  }
  if (fuente < 0) {
    decir(kTextoSinOrigen);
    detallar(origen + ": " + std::strerror(error));
    return kSinOrigen;
  }
  Resumen propio;
  Resumen& r = resumen != nullptr ? *resumen : propio;
  r = Resumen{};
  Estado estado;
  try {
    estado = convertir(fuente, st, origen, destino, r);
  } catch (const std::bad_alloc&) {
    decir(kTextoSinMemoria);
    estado = kSinMemoria;
  }
  ::close(fuente);
  return estado;
}

bool sin_registros(const Resumen& r) {
  return r.empleados == 0 && r.omitidas.veces > 0;
}

std::array<char, 512> linea_resumen(const Resumen& r) {
  // " (primera: línea N)" after a count that is not 0.
  auto primera = [](const Cuenta& c, const char* palabra) {
    std::array<char, 64> t{};
    if (c.veces > 0) {
      std::snprintf(t.data(), t.size(), " (%s: l\xC3\xADnea %" PRIu64 ")",
                    palabra, c.primera);
    }
    return t;
  };
  std::array<char, 512> linea{};
  std::snprintf(linea.data(), linea.size(),
                "Resumen: empleados escritos: %" PRIu64
                "; l\xC3\xADneas omitidas por tener menos de %zu campos: "
                "%" PRIu64
                "%s; l\xC3\xADneas le\xC3\xAD"
                "das como ISO-8859-15: %" PRIu64
                "%s; caracteres sustituidos: %" PRIu64 "%s.%s",
                r.empleados, kCampos, r.omitidas.veces,
                primera(r.omitidas, "primera").data(), r.latinas.veces,
                primera(r.latinas, "primera").data(), r.sustituidos.veces,
                primera(r.sustituidos, "primero").data(),
                sin_registros(r) ? " Ninguna l\xC3\xADnea es un registro: el "
                                   "documento no tiene empleados."
                                 : "");
  return linea;
}
