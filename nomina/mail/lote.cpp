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

// The calling thread releases the messages that may start (after the
// caller's antes, when there is one); the workers take the released ones,
// run their agents and leave the results for the calling thread, which
// alone makes the callbacks.
class Reparto {
 public:
  Reparto(const Lote& lote, const std::vector<est_envio>& envios)
      : lote_(lote), envios_(envios) {}

  void trabajar() {
    for (;;) {
      std::size_t i;
      {
        std::unique_lock<std::mutex> cerrojo(m_);
        libres_.wait(cerrojo,
                     [&] { return parar_ || cerrado_ || !liberados_.empty(); });
        if (parar_ || liberados_.empty()) return;
        i = liberados_.front();
        liberados_.pop_front();
      }
      est_envio_resultado r = enviar_uno(lote_, envios_[i]);
      {
        std::lock_guard<std::mutex> cerrojo(m_);
        hechos_.emplace_back(i, std::move(r));
      }
      listo_.notify_one();
    }
  }

  void liberar(const std::vector<std::size_t>& indices) {
    {
      std::lock_guard<std::mutex> cerrojo(m_);
      liberados_.insert(liberados_.end(), indices.begin(), indices.end());
    }
    libres_.notify_all();
  }

  // No message will be released any more: idle workers end.
  void cerrar() {
    {
      std::lock_guard<std::mutex> cerrojo(m_);
      cerrado_ = true;
    }
    libres_.notify_all();
  }

  // Every finished message, waiting for at least one.
  std::deque<std::pair<std::size_t, est_envio_resultado>> recoger() {
    std::unique_lock<std::mutex> cerrojo(m_);
    listo_.wait(cerrojo, [&] { return !hechos_.empty(); });
    std::deque<std::pair<std::size_t, est_envio_resultado>> h;
    h.swap(hechos_);
    return h;
  }

  // No released message starts any more; those running finish.
  void detener() {
    {
      std::lock_guard<std::mutex> cerrojo(m_);
      parar_ = true;
    }
    libres_.notify_all();
  }

 private:
  const Lote& lote_;
  const std::vector<est_envio>& envios_;
  std::mutex m_;
  std::condition_variable listo_, libres_;
  std::deque<std::size_t> liberados_;
  std::deque<std::pair<std::size_t, est_envio_resultado>> hechos_;
  bool cerrado_ = false;
  bool parar_ = false;
};

}  // namespace

int correo_lote(int modo, const est_correo_ajustes& ajustes,
                const std::vector<est_envio>& envios, int simultaneos,
                const aviso_envio& terminado, const antes_envio& antes) {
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
    for (std::size_t i = 0; i < envios.size(); ++i) {
      if (antes && !antes({i})) break;
      terminado(i, enviar_uno(lote, envios[i]));
    }
    return 0;
  }
  // As many messages as agents may run are released at first, then as
  // many as have finished each time the calling thread wakes: one antes
  // for each group, so a caller that makes its records durable there
  // pays for that once a group.
  std::size_t proximo = 0, liberados = 0;
  bool abierto = true;
  auto liberar = [&](std::size_t n) {
    if (!abierto) return;
    std::vector<std::size_t> grupo;
    for (; grupo.size() < n && proximo < envios.size(); ++proximo)
      grupo.push_back(proximo);
    if (!grupo.empty() && (!antes || antes(grupo))) {
      reparto.liberar(grupo);
      liberados += grupo.size();
    } else {
      proximo = envios.size();  // antes refused: nothing more starts
    }
    if (proximo == envios.size()) {
      abierto = false;
      reparto.cerrar();
    }
  };
  std::exception_ptr fallo;
  try {
    liberar(hilos);
    for (std::size_t entregados = 0; entregados < liberados;) {
      auto hechos = reparto.recoger();
      for (auto& h : hechos) {
        terminado(h.first, h.second);
        ++entregados;
      }
      liberar(hechos.size());
    }
  } catch (...) {
    fallo = std::current_exception();
    reparto.detener();
  }
  reparto.cerrar();
  for (std::thread& t : trabajadores) t.join();
  if (fallo) std::rethrow_exception(fallo);
  return 0;
}
