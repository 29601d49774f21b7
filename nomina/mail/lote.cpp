#include "nomina/mail/lote.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "nomina/mail/internal/agente.h"

namespace {

constexpr int kMaximoSimultaneos = 64;

// What every agent of the batch shares.
struct Lote {
  est_correo_ajustes ajustes;
  bool con_administrador = false;  // mode 1: "administrador" is CORREO
  std::string administrador;
  std::vector<std::string> entorno;
  unsigned int segundos = 0;
};

est_envio_resultado enviar_uno(const Lote& lote, est_envio envio) {
  est_envio_resultado r;
  if (lote.con_administrador && envio.destinatario == "administrador")
    envio.destinatario = lote.administrador;
  if (envio.destinatario.empty()) {
    r.estado = 1004;
    return r;
  }
  nomina::detail::ejecutar_agente(
      nomina::detail::linea_agente(lote.ajustes, envio), lote.entorno,
      lote.segundos, &r);
  return r;
}

// The workers take the next message, run its agent and leave the result
// for the calling thread, which alone makes the callbacks.
class Reparto {
 public:
  Reparto(const Lote& lote, const std::vector<est_envio>& envios)
      : lote_(lote), envios_(envios) {}

  void trabajar() {
    for (;;) {
      std::size_t i;
      {
        std::lock_guard<std::mutex> cerrojo(m_);
        if (parar_ || siguiente_ == envios_.size()) return;
        i = siguiente_++;
      }
      est_envio_resultado r = enviar_uno(lote_, envios_[i]);
      {
        std::lock_guard<std::mutex> cerrojo(m_);
        hechos_.emplace_back(i, std::move(r));
      }
      listo_.notify_one();
    }
  }

  // The next finished message, waiting for one.
  std::pair<std::size_t, est_envio_resultado> recoger() {
    std::unique_lock<std::mutex> cerrojo(m_);
    listo_.wait(cerrojo, [&] { return !hechos_.empty(); });
    std::pair<std::size_t, est_envio_resultado> h = std::move(hechos_.front());
    hechos_.pop_front();
    return h;
  }

  void detener() {
    std::lock_guard<std::mutex> cerrojo(m_);
    parar_ = true;
  }

 private:
  const Lote& lote_;
  const std::vector<est_envio>& envios_;
  std::mutex m_;
  std::condition_variable listo_;
  std::deque<std::pair<std::size_t, est_envio_resultado>> hechos_;
  std::size_t siguiente_ = 0;
  bool parar_ = false;
};

}  // namespace

int correo_lote(int modo, const est_correo_ajustes& ajustes,
                const std::vector<est_envio>& envios, int simultaneos,
                const aviso_envio& terminado) {
  Lote lote;
  lote.ajustes = ajustes;
  if (modo == 1) {
    const int r =
        nomina::detail::leer_ajustes_correo(&lote.ajustes, &lote.administrador);
    if (r != 0) return r;
    lote.con_administrador = true;
  }
  if (nomina::detail::ajustes_incompletos(lote.ajustes)) return 1004;
  if (envios.empty()) return 0;
  lote.entorno = nomina::detail::entorno_agente(lote.ajustes.password);
  lote.segundos = segundos_correo();

  const std::size_t hilos = std::min<std::size_t>(
      envios.size(),
      static_cast<std::size_t>(std::clamp(simultaneos, 1, kMaximoSimultaneos)));
  Reparto reparto(lote, envios);
  std::vector<std::thread> trabajadores;
  for (std::size_t k = 0; k < hilos; ++k) {
    try {
      trabajadores.emplace_back([&reparto] { reparto.trabajar(); });
    } catch (const std::system_error&) {
      break;  // as many as the system gives
    }
  }
  if (trabajadores.empty()) {
    // No thread at all: one message after the other, here.
    for (std::size_t i = 0; i < envios.size(); ++i)
      terminado(i, enviar_uno(lote, envios[i]));
    return 0;
  }
  std::exception_ptr fallo;
  for (std::size_t entregados = 0; entregados < envios.size(); ++entregados) {
    const std::pair<std::size_t, est_envio_resultado> h = reparto.recoger();
    try {
      terminado(h.first, h.second);
    } catch (...) {
      fallo = std::current_exception();
      reparto.detener();
      break;
    }
  }
  for (std::thread& t : trabajadores) t.join();
  if (fallo) std::rethrow_exception(fallo);
  return 0;
}
