// lighttpd (the one tests/CMakeLists.txt found) with mod_cgi and mod_setenv
// on 127.0.0.1 and a free port, for the example programs as CGI programs:
// configured and logging in a directory of the test, stopped when the
// object goes. GET and form POST requests over HTTP/1.0, each answer with
// the time each byte of it came.
//
//   Lighttpd web(dir.ruta(), {{"recibos.nom", NOMINA_RECIBOS}},
//                {{"NOMINA_SERVIDORES", dir.ruta() + "/servidores"}});
//   ASSERT_TRUE(web.activo()) << web.registro();
//   RespuestaHttp r = web.pedir("/recibos.nom?" + como_navegador(consulta));
//   RespuestaHttp p = web.enviar("/recibos.nom?" + ..., "ejecutar=1");
//   double s = p.llegada("</tr>");  // seconds until the first row was in
//   std::string dom = en_el_navegador(NOMINA_CHROMIUM, web, "/recibos.nom?...");
#ifndef NOMINA_TESTS_SUPPORT_LIGHTTPD_H
#define NOMINA_TESTS_SUPPORT_LIGHTTPD_H

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

struct RespuestaHttp {
  std::string estado;     // the status line
  std::string cabeceras;  // the header lines, lower case
  std::string cuerpo;
  // When each byte of the body had arrived, in seconds since the request
  // was sent: cuando[i] for cuerpo[i].
  std::vector<double> cuando;

  // Seconds until `parte` of the body had arrived whole; -1 when it never
  // did, or is empty.
  double llegada(const std::string& parte) const;
};

using Pares = std::vector<std::pair<std::string, std::string>>;

class Lighttpd {
 public:
  // How the server hands on what a program writes: kCompleta, lighttpd's
  // default, buffers it (the client may see nothing until the program
  // ends); kEnFlujo (server.stream-response-body = 2) passes it on as it
  // is written.
  enum class Entrega { kCompleta, kEnFlujo };

  // `raiz`/www is the document root, where each page of `paginas` (a file
  // name and the program that serves it) is made as an empty file: the
  // file only has to exist, lighttpd runs the program with its path as the
  // one argument, which makes the program read QUERY_STRING. The programs
  // run with the variables of `entorno` set, from that directory.
  Lighttpd(const std::string& raiz, const Pares& paginas,
           const Pares& entorno = {}, Entrega entrega = Entrega::kCompleta);
  ~Lighttpd();
  Lighttpd(const Lighttpd&) = delete;
  Lighttpd& operator=(const Lighttpd&) = delete;

  bool activo() const { return activo_; }
  int puerto() const { return puerto_; }
  // The server's error log.
  std::string registro() const;
  // GET `ruta` (path and query string, as sent) over HTTP/1.0. No server
  // to connect to, a request not sent whole or an answer that is not HTTP
  // is a test failure (ADD_FAILURE); the answer's status is then empty.
  RespuestaHttp pedir(const std::string& ruta) const;
  // The same with POST and `formulario` as the body, of type
  // application/x-www-form-urlencoded.
  RespuestaHttp enviar(const std::string& ruta,
                       const std::string& formulario) const;

 private:
  std::string raiz_;
  int puerto_ = 0;
  pid_t pid_ = -1;
  bool activo_ = false;
};

// The page at `ruta` (path and query string) of `web` as headless Chromium,
// the program at `chromium`, built it from what the server sent: the
// document's DOM, serialized after the load. Chromium failing to run is a
// test failure (EXPECT); its output is then whatever it wrote.
std::string en_el_navegador(const std::string& chromium, const Lighttpd& web,
                            const std::string& ruta);

// As a browser writes a query string: bytes outside printable ASCII and the
// characters " # < > ' and the blank are percent-escaped; | and & are not.
std::string como_navegador(const std::string& texto);

#endif  // NOMINA_TESTS_SUPPORT_LIGHTTPD_H
