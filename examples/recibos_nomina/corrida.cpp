/*
 * Carries one payroll from its locked journal to the audit row and reduces the employees' outcomes
 * to an exit status. An employee is either settled at once or has the payslip printed by a group
 * of threads, block by block; those to be mailed are queued and go out after the last block. The
 * threads write only to the slots of the employee they hold, and the journal, the messages and the
 * states are handled once they are joined. After a failed journal write no new block or wave of
 * mail starts, and whoever is left still gets a state before the summary.
 */
#include "corrida.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "archivos.h"
#include "diario.h"
#include "envio.h"
#include "nomina/nomina.h"
#include "recibo.h"
#include "salida.h"

namespace recibos {
namespace {

const std::string kError = "300: ERROR -> recibos_nomina() :: ";

// Where the run's time goes, when NOMINA_RECIBOS_TIEMPOS is set: one line on
// standard error at the end, the milliseconds of each phase.
class Tiempos {
 public:
  // Charges to `fase` the time since the previous mark, not since the start, so the phases add up
  // to the whole run: marks at 40 and 100 ms give "lectura 40 ms, recibos 60 ms".
  void marcar(const char* fase) {
    const auto ahora = std::chrono::steady_clock::now();
    texto_ +=
        std::string(texto_.empty() ? "" : ", ") + fase + " " +
        std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(
                           ahora - desde_)
                           .count()) +
        " ms";
    desde_ = ahora;
  }
  // The only instance is global, so the line comes out as the program exits, after the closing
  // phase has been marked.
  ~Tiempos() {
    if (std::getenv("NOMINA_RECIBOS_TIEMPOS") != nullptr)
      std::fprintf(stderr, "tiempos: %s\n", texto_.c_str());
  }

 private:
  std::chrono::steady_clock::time_point desde_ =
      std::chrono::steady_clock::now();
  std::string texto_;
};

// Its clock starts when the globals are built, so the first phase also counts what the program did
// before it called correr_nomina.
Tiempos tiempos;

// Whether the logo can be drawn: tried once on a page never written, so
// that a logo the program cannot read is said once, not on every payslip.
bool logo_legible(const std::string& logo) {
  CL007_IMPRESION pdf;
  if (pdf.abrir_documento(0, 0, 1, "Helvetica", 9, "/dev/null") != 0)
    return false;
  // The verdict is the document's own failure count after the drawing, so the page has to exist
  // before the image is placed on it.
  pdf.agregar_pagina();
  pdf.imprimir_imagen(logo, 1, 110, 48, 30, 724);
  return pdf.fallos == 0;
}

// Keeps references to the caller's objects, which must outlive it. The vectors estados_ and pdfs_
// are parallel to empleados_: one index means the same employee in all three, so the list must not
// be resized or sorted during the run.
class Corrida {
 public:
  Corrida(const Nomina& n, const Empresa& empresa, const Opciones& o,
          std::vector<Empleado>& empleados)
      : n_(n),
        empresa_(empresa),
        o_(o),
        empleados_(empleados),
        estados_(empleados.size(), Estado::kPendiente),
        pdfs_(empleados.size()),
        salida_(t_apl == 2, n, static_cast<int>(empleados.size())) {}

  int correr();

 private:
  void imprimir_todos();
  void enviar();
  void terminar(std::size_t i, Estado estado, const std::string& detalle = "");
  std::string resumen() const;

  const Nomina& n_;
  const Empresa& empresa_;
  const Opciones& o_;
  std::vector<Empleado>& empleados_;
  std::vector<Estado> estados_;
  // Path of the payslip in the working directory; it stays empty for an employee whose payslip
  // went straight to the payroll's directory or was not printed at all.
  std::vector<std::string> pdfs_;
  std::vector<Envio> envios_;
  // Empty when the company has no logo or it could not be read; the payslips are then printed
  // without one.
  std::string logo_;
  std::string proceso_ = identificador_procesos();
  DirectorioNomina nomina_dir_;
  DirectorioTrabajo trabajo_;
  Diario diario_;
  Salida salida_;
  // Once false it stays false: no further block is printed, no further wave is let out, and the
  // run ends with kFallas.
  bool diario_ok_ = true;
  // After the first failed write the monitor file is left alone, but the run goes on and only its
  // exit status shows it.
  bool monitor_ok_ = true;
  int terminados_ = 0;
};

// Settles an employee: the state, the operator's line and the progress count move together. Each
// call adds one to terminados_, so a second call for the same employee would push the progress
// beyond the total. The printing threads do not call it, which is why nothing here is locked.
void Corrida::terminar(std::size_t i, Estado estado,
                       const std::string& detalle) {
  const Empleado& e = empleados_[i];
  estados_[i] = estado;
  const std::string texto = std::string(texto_estado(estado)) +
                            (detalle.empty() ? "" : " " + detalle);
  salida_.empleado(e, cifra(totales(e).neto), texto, es_falla(estado));
  ++terminados_;
  if (!o_.monitor.empty() && monitor_ok_)
    monitor_ok_ = archivo_mensajes(1, 0, empresa_.temporales + o_.monitor,
                                   "Recibos de nomina " + n_.referencia,
                                   static_cast<int>(empleados_.size()),
                                   terminados_, e.id + " " + texto) == 0;
}

// The payslips, several at a time on threads of their own (each PDF is its
// own document), in blocks: the block's outcomes are recorded in the journal
// at once, and made durable with one fsync before any of them is mailed.
void Corrida::imprimir_todos() {
  std::vector<std::size_t> imprimir;
  for (std::size_t i = 0; i < empleados_.size(); ++i) {
    const Empleado& e = empleados_[i];
    // The order of the tests matters. Someone already mailed, or perhaps mailed, is set aside
    // before the payslip is looked at, so new rejections do not add a "fallido" record for them.
    // Without mail, or in a full resend, the earlier runs are not considered and the payslip is
    // printed again.
    const Diario::Previo previo = diario_.previo(e.id);
    if (o_.enviar && !o_.reenviar && previo == Diario::Previo::kEnviado) {
      terminar(i, Estado::kEnviadoAntes);
    } else if (o_.enviar && !o_.reenviar &&
               previo == Diario::Previo::kIncierto) {
      terminar(i, Estado::kInciertoAntes);
    } else if (!e.rechazos.empty()) {
      for (const std::string& r : e.rechazos)
        mensajes(kError + "El recibo del empleado " + e.id + " ( " + e.nombre +
                 " ) no se imprime: " + r + ".");
      // The record only waits in memory here; it reaches the disk with the next asentar, be it
      // that of a block, of a wave or of the closing.
      diario_.anotar("fallido", e.id, texto_estado(Estado::kNoImpreso),
                     e.rechazos.front());
      terminar(i, Estado::kNoImpreso);
    } else if (e.percepciones.empty() && e.deducciones.empty()) {
      mensajes(kError + "El empleado " + e.id + " ( " + e.nombre +
               " ) no tiene movimientos en la nomina " + n_.referencia +
               "; no se imprime ni se envia su recibo.");
      diario_.anotar("fallido", e.id, texto_estado(Estado::kSinMovimientos));
      terminar(i, Estado::kSinMovimientos);
    } else if (!nombre_simple(e.id)) {
      mensajes(
          "200: ERROR -> recibos_nomina() :: El identificador del "
          "empleado " +
          e.id + " no sirve como nombre de archivo; no se imprime.");
      diario_.anotar("fallido", e.id, texto_estado(Estado::kNoImpreso));
      terminar(i, Estado::kNoImpreso);
    } else {
      imprimir.push_back(i);
    }
  }

  // hardware_concurrency may give 0 when the number is unknown, hence the lower bound: 0 gives 1
  // thread, 4 gives 4 and 16 gives 8.
  const unsigned hilos =
      std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
  // With 600 payslips the blocks hold 256, 256 and 88, so three writes to disk cover them all. A
  // larger block means fewer waits, but more printed work that the journal does not show yet if
  // the run dies.
  constexpr std::size_t kBloque = 256;
  // One slot for each employee, sized before any thread starts, so that threads can fill different
  // slots without a lock. An empty slot after the join means that the payslip was made.
  std::vector<std::string> fallas(empleados_.size());
  for (std::size_t desde = 0; desde < imprimir.size() && diario_ok_;
       desde += kBloque) {
    const std::size_t hasta = std::min(imprimir.size(), desde + kBloque);
    // Taking a number and advancing the counter is one atomic step, so no payslip goes to two
    // threads. The counter ends beyond `hasta`, as each thread takes one number too many to learn
    // that it is done; the next block starts a counter of its own.
    std::atomic<std::size_t> siguiente{desde};
    auto trabajar = [&] {
      for (std::size_t k; (k = siguiente++) < hasta;) {
        const std::size_t i = imprimir[k];
        const Empleado& e = empleados_[i];
        const std::string nombre = "recibo_" + e.id + ".pdf";
        const bool correo = o_.enviar && !e.correo.empty();
        bool hecho;
        if (!correo && nomina_dir_.copias()) {
          // Not to be mailed: printed where it is kept, and nowhere else.
          std::string temporal;
          const std::string ruta =
              nomina_dir_.preparar(nombre, &temporal, &fallas[i]);
          // The chain stops at the first step that fails, so a file that was not fully printed
          // never takes the final name.
          hecho = !ruta.empty() &&
                  imprimir_recibo(empresa_, logo_, n_, e, ruta, &fallas[i]) &&
                  nomina_dir_.colocar(temporal, nombre, &fallas[i]);
          if (!hecho) nomina_dir_.descartar(temporal);
        } else {
          // A payslip to be mailed is printed here because the mail attaches this file; the copy
          // for the payroll's directory is made from it afterwards.
          pdfs_[i] = trabajo_.nuevo_archivo(nombre, &fallas[i]);
          hecho =
              !pdfs_[i].empty() &&
              imprimir_recibo(empresa_, logo_, n_, e, pdfs_[i], &fallas[i]) &&
              (!nomina_dir_.copias() ||
               nomina_dir_.copiar(pdfs_[i], nombre, &fallas[i]));
          // A payslip that will not be mailed is not needed here any more;
          // removing files costs, so each thread removes its own.
          if (!hecho || !correo) trabajo_.quitar(pdfs_[i]);
        }
        // A failure always has its reason.
        if (!hecho && fallas[i].empty())
          fallas[i] = "el recibo no se pudo imprimir";
      }
    };
    std::vector<std::thread> trabajadores;
    // The calling thread works too, so counting starts at 1: 8 threads mean 7 new ones, and a
    // block of 3 payslips starts at most 2.
    for (unsigned h = 1; h < hilos && h < hasta - desde; ++h)
      trabajadores.emplace_back(trabajar);
    trabajar();
    // The join must come before the results are read, and before `siguiente` and `trabajar`, which
    // the threads use by reference, go out of scope.
    for (std::thread& t : trabajadores) t.join();

    // Records follow the order of the employees, whichever thread finished first.
    for (std::size_t k = desde; k < hasta; ++k) {
      const std::size_t i = imprimir[k];
      if (fallas[i].empty())
        diario_.anotar("impreso", empleados_[i].id);
      else
        diario_.anotar("fallido", empleados_[i].id,
                       texto_estado(Estado::kNoImpreso), fallas[i]);
    }
    diario_ok_ = diario_.asentar();
    // A second pass, because nothing may be shown as done or queued for mail until asentar has
    // succeeded. If it failed, the block's employees stay kPendiente and correr settles them at
    // the end.
    for (std::size_t k = desde; k < hasta && diario_ok_; ++k) {
      const std::size_t i = imprimir[k];
      const Empleado& e = empleados_[i];
      if (!fallas[i].empty()) {
        mensajes(kError + "No fue posible imprimir el recibo del empleado " +
                 e.id + " :: " + fallas[i]);
        terminar(i, Estado::kNoImpreso);
      } else if (!o_.enviar) {
        terminar(i, Estado::kImpreso);
      } else if (e.correo.empty()) {
        terminar(i, Estado::kSinCorreo);
      } else {
        // The subject and the body carry their own double quotes as part of the text. The bytes C3
        // B3 are the UTF-8 form of an accented o; the escape ends there because the "m" that
        // follows is not a hexadecimal digit.
        envios_.push_back(
            {i, e.correo, "\"Recibo de n\xC3\xB3mina " + n_.referencia + "\"",
             "\"" + e.nombre +
                 ": se adjunta su recibo de n\xC3\xB3mina de la " +
                 n_.descripcion + " (del " + n_.inicio + " al " + n_.fin +
                 "). Neto a pagar: $ " + cifra(totales(e).neto) + ".\"",
             pdfs_[i]});
      }
    }
  }
}

// Each mail is recorded as about to go, durably, before its agent may
// start, and its outcome as soon as it is known: a crash never leaves a
// mail sent that the journal does not show as sent or as of unknown fate.
void Corrida::enviar() {
  // Compared with the latest failure only: reasons A, A, B, A give three messages. A mail that
  // goes out in between does not reset it.
  std::string ultima_razon;
  enviar_todos(
      empresa_, envios_,
      [&](const std::vector<std::size_t>& ola) {
        if (!diario_ok_) return false;
        for (std::size_t i : ola)
          diario_.anotar("enviando", empleados_[i].id, empleados_[i].correo);
        // One write serves the whole wave. Returning false refuses the wave, so none of its mails
        // is sent without its "enviando" record on disk.
        diario_ok_ = diario_.asentar();
        return diario_ok_;
      },
      [&](std::size_t i, const Entrega& r) {
        const Empleado& e = empleados_[i];
        if (r.destino == Destino::kEnviado) {
          diario_.anotar("enviado", e.id, e.correo);
        } else if (r.destino == Destino::kIncierto) {
          diario_.anotar("incierto", e.id, e.correo, r.razon);
        } else {
          diario_.anotar("fallido", e.id, texto_estado(Estado::kNoEnviado),
                         r.razon);
        }
        // asentar stands first so that the outcome is still written when an earlier write failed;
        // the other way round, the && would skip it. The && also keeps an earlier failure from
        // being forgotten.
        diario_ok_ = diario_.asentar() && diario_ok_;
        // Only the working file goes; a copy kept in the payroll's directory is not touched.
        trabajo_.quitar(pdfs_[i]);
        if (r.destino == Destino::kEnviado) {
          terminar(i, Estado::kEnviado, "a " + e.correo);
          return;
        }
        // The same reason again (an agent that is missing, a server that
        // refuses) is said once; each employee still has its line.
        if (r.razon != ultima_razon)
          mensajes("400: ERROR -> recibos_nomina() :: " +
                   std::string(r.destino == Destino::kIncierto
                                   ? "No se sabe si se envio"
                                   : "No fue posible enviar") +
                   " el recibo del empleado " + e.id + " a " + e.correo + ", " +
                   r.razon);
        ultima_razon = r.razon;
        terminar(i,
                 r.destino == Destino::kIncierto ? Estado::kIncierto
                                                 : Estado::kNoEnviado,
                 "a " + e.correo);
      });
  // Mails that never started because the journal could not be written.
  for (const Envio& e : envios_)
    if (estados_[e.indice] == Estado::kPendiente)
      terminar(e.indice, Estado::kNoEnviado);
}

// Uncertain mails of this run and of earlier ones are added together: 1 and 2 give "inciertos: 3".
// The failures are counted by es_falla rather than by state, so a state it accepts enters that
// figure without a change here.
std::string Corrida::resumen() const {
  int cuenta[kEstados] = {};
  for (Estado e : estados_) ++cuenta[static_cast<int>(e)];
  auto c = [&](Estado e) {
    return std::to_string(cuenta[static_cast<int>(e)]);
  };
  int fallidos = 0;
  for (Estado e : estados_)
    if (es_falla(e)) ++fallidos;
  std::string r = "Recibos: " + std::to_string(empleados_.size());
  if (o_.enviar)
    r += ", enviados: " + c(Estado::kEnviado) +
         ", enviados antes: " + c(Estado::kEnviadoAntes) +
         ", sin correo: " + c(Estado::kSinCorreo) + ", inciertos: " +
         std::to_string(cuenta[static_cast<int>(Estado::kIncierto)] +
                        cuenta[static_cast<int>(Estado::kInciertoAntes)]);
  else
    r += ", impresos: " + c(Estado::kImpreso);
  return r + ", fallidos: " + std::to_string(fallidos);
}

// The lock is taken before the working directory is made and before anything is printed, so a run
// that finds the payroll busy leaves the other one undisturbed. The status kRechazado is possible
// only until the start record is on disk; from then on the result is kHecho or kFallas.
int Corrida::correr() {
  if (!nomina_dir_.abrir(empresa_.documentos, empresa_.temporales, bd.nombre,
                         n_.referencia))
    return kRechazado;
  const Diario::Apertura a = diario_.abrir(nomina_dir_, n_.referencia);
  if (a != Diario::Apertura::kAbierto) return kRechazado;
  if (!trabajo_.crear(empresa_.temporales, n_.referencia)) return kRechazado;
  if (!empresa_.logo.empty()) {
    if (logo_legible(empresa_.logo))
      logo_ = empresa_.logo;
    else
      mensajes(
          "AVISO :::: recibos_nomina() :: No es posible leer el logotipo " +
          empresa_.logo + "; los recibos se imprimen sin el.");
  }
  diario_.anotar(
      "inicio", proceso_, sgbd.usuario,
      o_.enviar ? (o_.reenviar ? "reenvio" : "correo") : "sin correo");
  // The start record has to be durable before the first payslip, so that the journal shows which
  // run the later records belong to.
  if (!(diario_ok_ = diario_.asentar())) return kRechazado;
  tiempos.marcar("lectura");

  salida_.comenzar();
  imprimir_todos();
  tiempos.marcar("recibos");
  enviar();
  tiempos.marcar("correo");

  // Employees the run never reached (the journal could not be written).
  for (std::size_t i = 0; i < estados_.size(); ++i)
    if (estados_[i] == Estado::kPendiente) terminar(i, Estado::kPendiente);
  // A mail of unknown fate also spoils the status, even if left by an earlier run: someone has to
  // find out whether it arrived.
  int estado = kHecho;
  for (Estado e : estados_)
    if (es_falla(e) || e == Estado::kIncierto || e == Estado::kInciertoAntes)
      estado = kFallas;
  // Comes after the mail, since the attachments are read from this directory.
  if (!trabajo_.eliminar()) estado = kFallas;
  if (!o_.monitor.empty() && monitor_ok_)
    monitor_ok_ = archivo_mensajes(1, 0, empresa_.temporales + o_.monitor,
                                   "Recibos de nomina " + n_.referencia, 0, 0,
                                   "Proceso concluido.") == 0;
  if (!monitor_ok_ || !diario_ok_) estado = kFallas;
  // Taken once every employee has a final state; the same text then serves the operator, the audit
  // row and the journal.
  const std::string r = resumen();
  salida_.terminar(r);
  // The label is put in lower case because it now follows the payroll's reference: "Nomina X,
  // recibos: 10, ...".
  if (bitacora("Recibos de nomina",
               "Nomina " + n_.referencia + ", " +
                   CL002_CADENAS::reemplazar(r, "Recibos: ", "recibos: "),
               proceso_, 1) != 0) {
    estado = kFallas;
  } else {
    diario_.anotar("bitacora", proceso_);
  }
  // Written even when the run had failures; the summary in it tells how the run ended.
  diario_.anotar("fin", proceso_, r);
  if (!diario_.asentar()) estado = kFallas;
  tiempos.marcar("cierre");
  return estado;
}

}  // namespace

// The run lives on this stack frame: on return its destructor closes the journal, and the lock
// goes with it.
int correr_nomina(const Nomina& n, const Empresa& empresa, const Opciones& o,
                  std::vector<Empleado>& empleados) {
  Corrida c(n, empresa, o, empleados);
  return c.correr();
}

}  // namespace recibos
