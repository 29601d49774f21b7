/*
 * Writes a lighttpd configuration, starts the server as a child process and exchanges requests
 * with it over loopback sockets, recording when the bytes of each answer arrive. The constructor
 * stops at the first step that fails and leaves activo_ false, so callers check activo() before
 * sending anything. GET and POST share one exchange function, which takes the closing of the
 * connection as the end of the answer; the requests use HTTP/1.0 without keep-alive for that
 * reason. The browser helper uses only the server's port and runs Chromium as a separate program.
 */
#include "support/lighttpd.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <thread>

#include "support/hijo.h"
#include "support/red.h"
#include "support/temporal.h"

namespace {

// Returns a connected socket that the caller must close, or -1. The constructor also uses it to
// find out whether the server is listening yet.
int conectar(int puerto) {
  const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) return -1;
  sockaddr_in dir{};
  dir.sin_family = AF_INET;
  dir.sin_port = htons(static_cast<uint16_t>(puerto));
  dir.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(s, reinterpret_cast<sockaddr*>(&dir), sizeof dir) == 0) return s;
  close(s);
  return -1;
}

// A lighttpd configuration string: backslashes and quotes escaped.
std::string cadena(const std::string& texto) {
  std::string salida = "\"";
  for (char c : texto) {
    if (c == '\\' || c == '"') salida += '\\';
    salida += c;
  }
  return salida + "\"";
}

// Sends `peticion` whole to the server at `puerto` and reads the answer
// until the server closes the connection, timing each byte of it.
RespuestaHttp intercambiar(int puerto, const std::string& peticion) {
  using Reloj = std::chrono::steady_clock;
  RespuestaHttp r;
  const int s = conectar(puerto);
  if (s < 0) {
    ADD_FAILURE() << "no connection to lighttpd";
    return r;
  }
  std::string todo;
  std::vector<double> cuando;
  // The clock starts after connecting and before writing, so the times include sending the request
  // but not the connection.
  const auto inicio = Reloj::now();
  if (write(s, peticion.data(), peticion.size()) ==
      static_cast<ssize_t>(peticion.size())) {
    char bloque[4096];
    for (ssize_t n; (n = read(s, bloque, sizeof bloque)) > 0;) {
      todo.append(bloque, static_cast<std::size_t>(n));
      // resize fills only the new positions, so bytes from one read share a time and earlier ones
      // keep theirs. Reads of 100 bytes at 0.1 s and 50 at 0.4 s give 0.1 for indexes 0 to 99 and
      // 0.4 for 100 to 149.
      cuando.resize(
          todo.size(),
          std::chrono::duration<double>(Reloj::now() - inicio).count());
    }
  } else {
    ADD_FAILURE() << "request not sent";
  }
  close(s);
  const auto fin_estado = todo.find("\r\n");
  const auto fin_cabeceras = todo.find("\r\n\r\n");
  if (fin_estado == std::string::npos || fin_cabeceras == std::string::npos) {
    ADD_FAILURE() << "not an HTTP answer: " << todo;
    r.cuerpo = todo;
    r.cuando = cuando;
    return r;
  }
  r.estado = todo.substr(0, fin_estado);
  // The offsets skip the two-byte line end. For "HTTP/1.0 200 OK\r\nA: b\r\n\r\nhi" the first line
  // ends at 15 and the blank line is found at 21, so the headers are the 4 characters from 17 and
  // the body starts at 25.
  r.cabeceras = todo.substr(fin_estado + 2, fin_cabeceras - fin_estado - 2);
  for (char& c : r.cabeceras)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  r.cuerpo = todo.substr(fin_cabeceras + 4);
  // Cut at the same offset as the body, which keeps cuando[i] paired with cuerpo[i].
  r.cuando.assign(cuando.begin() + static_cast<long>(fin_cabeceras + 4),
                  cuando.end());
  return r;
}

// What every request says after its request line.
const char kCabeceras[] =
    "Host: 127.0.0.1\r\n"
    "User-Agent: Navegador-de-prueba/1.0\r\n";

}  // namespace

double RespuestaHttp::llegada(const std::string& parte) const {
  // Looks at the first occurrence and takes the time of its last byte: a five-character part found
  // at 10 gives cuando[14]. The check for an empty part matters because find returns 0 for it and
  // the index would wrap below zero.
  const std::size_t p = cuerpo.find(parte);
  if (parte.empty() || p == std::string::npos) return -1;
  return cuando[p + parte.size() - 1];
}

Lighttpd::Lighttpd(const std::string& raiz, const Pares& paginas,
                   const Pares& entorno, Entrega entrega)
    : raiz_(raiz) {
  const std::string www = raiz + "/www";
  // mkdir also fails when the directory exists, so each server needs a `raiz` without a www entry.
  if (mkdir(www.c_str(), 0755) != 0) return;
  puerto_ = puerto_libre();
  if (puerto_ == 0) return;
  std::string conf =
      "server.modules = ( \"mod_setenv\", \"mod_cgi\" )\n"
      "server.document-root = " +
      cadena(www) +
      "\n"
      "server.bind = \"127.0.0.1\"\n"
      "server.port = " +
      std::to_string(puerto_) +
      "\nserver.errorlog = " + cadena(raiz + "/lighttpd.log") +
      "\n"
      // Keep '|' as the browser sent it instead of re-escaping it.
      "server.http-parseopts = ( \"url-normalize\" => \"disable\" )\n";
  if (entrega == Entrega::kEnFlujo) conf += "server.stream-response-body = 2\n";
  if (!entorno.empty()) {
    conf += "setenv.add-environment = (";
    for (std::size_t i = 0; i < entorno.size(); ++i)
      conf += std::string(i == 0 ? " " : ", ") + cadena(entorno[i].first) +
              " => " + cadena(entorno[i].second);
    conf += " )\n";
  }
  // Each page gets its own conditional block, so two pages with the same extension can run
  // different programs. For recibos.nom the pattern is ^/recibos\.nom and the assigned extension
  // is .nom. The page name must contain a dot; without one, rfind returns npos and substr throws.
  for (const auto& [pagina, cgi] : paginas) {
    if (!escribir_archivo(www + "/" + pagina, "")) return;
    std::string patron = "^/";
    for (char c : pagina) {
      if (c == '.') patron += '\\';
      patron += c;
    }
    const std::string extension = pagina.substr(pagina.rfind('.'));
    conf += "$HTTP[\"url\"] =~ \"" + patron + "\" { cgi.assign = ( " +
            cadena(extension) + " => " + cadena(cgi) + " ) }\n";
  }
  const std::string archivo = raiz + "/lighttpd.conf";
  if (!escribir_archivo(archivo, conf)) return;

  pid_ = fork();
  if (pid_ < 0) return;
  if (pid_ == 0) {
    // -D keeps lighttpd in the foreground, so pid_ remains the server's own process and the
    // destructor's signal reaches it.
    execl(NOMINA_LIGHTTPD, "lighttpd", "-D", "-f", archivo.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  // Up to 200 attempts 25 ms apart give the server about five seconds to start listening; after
  // that activo_ stays false.
  for (int i = 0; i < 200 && !activo_; ++i) {
    const int s = conectar(puerto_);
    if (s >= 0) {
      close(s);
      activo_ = true;
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
  }
}

Lighttpd::~Lighttpd() {
  // pid_ is still -1 if the constructor returned before forking, and kill with -1 would signal
  // every process the user may signal. Waiting afterwards reaps the child and ensures the server
  // has ended before the destructor returns.
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

std::string Lighttpd::registro() const {
  return leer_archivo(raiz_ + "/lighttpd.log");
}

RespuestaHttp Lighttpd::pedir(const std::string& ruta) const {
  return intercambiar(puerto_,
                      "GET " + ruta + " HTTP/1.0\r\n" + kCabeceras + "\r\n");
}

RespuestaHttp Lighttpd::enviar(const std::string& ruta,
                               const std::string& formulario) const {
  // Content-Length counts the bytes of the form as given; the caller has already encoded it.
  return intercambiar(
      puerto_, "POST " + ruta + " HTTP/1.0\r\n" + kCabeceras +
                   "Content-Type: application/x-www-form-urlencoded\r\n"
                   "Content-Length: " +
                   std::to_string(formulario.size()) + "\r\n\r\n" + formulario);
}

std::string en_el_navegador(const std::string& chromium, const Lighttpd& web,
                            const std::string& ruta) {
  // A profile directory of its own for each call keeps browser state from carrying over between
  // pages.
  DirectorioTemporal perfil;
  std::vector<std::string> orden = {chromium,
                                    "--headless",
                                    "--disable-gpu",
                                    "--disable-quic",
                                    "--no-first-run",
                                    "--disable-background-networking",
                                    "--disable-component-update",
                                    "--disable-sync",
                                    "--user-data-dir=" + perfil.ruta()};
  // Chromium refuses to start as root with its sandbox on.
  if (geteuid() == 0) orden.push_back("--no-sandbox");
  orden.push_back("--dump-dom");
  // `ruta` is appended unchanged, so it must begin with a slash.
  orden.push_back("http://127.0.0.1:" + std::to_string(web.puerto()) + ruta);
  const Hijo h = ejecutar(orden);
  EXPECT_EQ(h.estado, 0) << h.errores;
  return h.salida;
}

std::string como_navegador(const std::string& texto) {
  std::string salida;
  // Taken as unsigned so that bytes above 0x7F compare and print correctly: the UTF-8 pair C3 91
  // becomes %C3%91. A percent sign passes through, so text already escaped is not escaped twice.
  for (unsigned char c : texto) {
    if (c <= 0x20 || c >= 0x7F || c == '"' || c == '#' || c == '<' ||
        c == '>' || c == '\'') {
      char escape[4];
      std::snprintf(escape, sizeof escape, "%%%02X", c);
      salida += escape;
    } else {
      salida += static_cast<char>(c);
    }
  }
  return salida;
}
