#include "nomina/text/cadenas.h"

#include <cstring>
#include <string_view>
#include <vector>

namespace {

// The operations that work on a NUL-terminated copy see the text only up to
// its first NUL byte.
std::string_view hasta_nul(const std::string& texto) {
  return std::string_view(texto.c_str(), std::strlen(texto.c_str()));
}

// Whitespace of the default locale, spelled out so that no locale can change
// it and bytes 0x80-0xFF never count.
bool es_blanco(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' ||
         c == '\r';
}
bool es_digito(char c) { return c >= '0' && c <= '9'; }
bool es_letra(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

std::string_view recortar(std::string_view t, bool inicio, bool fin) {
  if (inicio) {
    size_t i = 0;
    while (i < t.size() && es_blanco(t[i])) ++i;
    t.remove_prefix(i);
  }
  if (fin) {
    size_t n = t.size();
    while (n > 0 && t[n - 1] == ' ') --n;
    t = t.substr(0, n);
  }
  return t;
}

// Replaces the occurrences of a pattern in one streaming pass. Output bytes
// are kept with the matcher state reached after each of them, so that after a
// replacement the matcher can resume exactly where the text before the match
// left it; the replacement's bytes are then fed back in front of the rest of
// the input, which finds every occurrence that a rescan from the start of the
// new text would find, in the same order.
class Reemplazador {
 public:
  Reemplazador(std::string_view buscado, std::string_view reemplazo)
      : s_(buscado), r_(reemplazo), falla_(buscado.size(), 0) {
    for (size_t i = 1, k = 0; i < s_.size(); ++i) {
      while (k > 0 && s_[i] != s_[k]) k = falla_[k - 1];
      if (s_[i] == s_[k]) ++k;
      falla_[i] = k;
    }
  }

  std::string ejecutar(std::string_view texto) {
    // Rescanning inserted text is only safe when it cannot go on forever: a
    // replacement holding the pattern would be found again without end, and a
    // replacement at least as long as the pattern could keep forming new
    // occurrences, which a budget cuts off.
    bool reexaminar = r_.find(s_) == std::string_view::npos;
    bool encoge = r_.size() < s_.size();
    size_t presupuesto = 4 * texto.size() + 64;

    salida_.reserve(texto.size());
    estados_.reserve(texto.size());
    std::vector<std::string_view> pendientes;
    pendientes.push_back(texto);

    while (!pendientes.empty()) {
      std::string_view& tramo = pendientes.back();
      if (tramo.empty()) {
        pendientes.pop_back();
        continue;
      }
      char c = tramo.front();
      tramo.remove_prefix(1);
      if (!empujar(c)) continue;

      // The last s_.size() output bytes are an occurrence.
      salida_.resize(salida_.size() - s_.size());
      estados_.resize(estados_.size() - s_.size());
      if (reexaminar && !encoge && presupuesto-- == 0) reexaminar = false;
      if (reexaminar) {
        pendientes.push_back(r_);
      } else {
        salida_.append(r_.data(), r_.size());
        estados_.insert(estados_.end(), r_.size(), 0);
      }
    }
    return std::move(salida_);
  }

 private:
  // Appends one byte; true when the output now ends with the pattern.
  bool empujar(char c) {
    size_t k = estados_.empty() ? 0 : estados_.back();
    while (k > 0 && s_[k] != c) k = falla_[k - 1];
    if (s_[k] == c) ++k;
    salida_.push_back(c);
    estados_.push_back(k);
    return k == s_.size();
  }

  std::string_view s_;
  std::string_view r_;
  std::vector<size_t> falla_;
  std::string salida_;
  std::vector<size_t> estados_;
};

}  // namespace

char* CL002_CADENAS::string_char(std::string texto) {
  char* arreglo = new char[texto.size() + 1];
  std::memcpy(arreglo, texto.data(), texto.size());
  arreglo[texto.size()] = '\0';
  return arreglo;
}

double CL002_CADENAS::conver_num(std::string texto) {
  std::string_view t = hasta_nul(texto);
  size_t i = 0;
  while (i < t.size() && es_blanco(t[i])) ++i;
  bool negativo = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
    negativo = t[i] == '-';
    ++i;
  }
  double valor = 0.0;
  double divisor = 1.0;
  while (i < t.size() && es_digito(t[i])) valor = valor * 10.0 + (t[i++] - '0');
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && es_digito(t[i])) {
      valor = valor * 10.0 + (t[i++] - '0');
      divisor *= 10.0;
    }
  }
  if (valor == 0.0) return 0.0;
  valor /= divisor;
  return negativo ? -valor : valor;
}

std::string CL002_CADENAS::subcadena(std::string texto, int inicio,
                                     int longitud) {
  if (texto.empty() || inicio < 1 || longitud < 1 ||
      static_cast<size_t>(inicio) > texto.size()) {
    return std::string();
  }
  return texto.substr(static_cast<size_t>(inicio) - 1,
                      static_cast<size_t>(longitud));
}

std::string CL002_CADENAS::quitar_espacios(std::string texto, int modo) {
  std::string_view t = hasta_nul(texto);
  switch (modo) {
    case -1:
      return std::string(recortar(t, true, false));
    case 0:
      return std::string(recortar(t, true, true));
    case 1:
      return std::string(recortar(t, false, true));
    case 2:
      return reemplazar(std::string(recortar(t, true, true)), "  ", " ");
    default:
      return texto;
  }
}

std::string CL002_CADENAS::alfanum(std::string texto) {
  std::string resultado;
  for (char c : hasta_nul(texto)) {
    if (es_letra(c) || es_digito(c)) resultado.push_back(c);
  }
  return resultado;
}

std::string CL002_CADENAS::justificar(std::string texto, int ancho,
                                      char relleno) {
  if (ancho < 1 || ancho > 999) return texto;
  std::string_view t = hasta_nul(texto);
  size_t n = static_cast<size_t>(ancho);
  if (t.size() >= n) return std::string(t.substr(t.size() - n));
  std::string resultado(n - t.size(), relleno);
  resultado.append(t.data(), t.size());
  return resultado;
}

int CL002_CADENAS::buscar_secuencia(std::string secuencia, std::string texto,
                                    int ocurrencia) {
  if (secuencia.empty() || texto.empty() || secuencia.size() > texto.size() ||
      ocurrencia == 0) {
    return 0;
  }
  int cuenta = 0;
  for (size_t p = texto.find(secuencia); p != std::string::npos;
       p = texto.find(secuencia, p + 1)) {
    ++cuenta;
    if (ocurrencia != 9999 && cuenta == ocurrencia) {
      return static_cast<int>(p + 1);
    }
  }
  return ocurrencia == 9999 ? cuenta : 0;
}

std::string CL002_CADENAS::token_c(std::string texto, char separador, int n) {
  if (n < 1) return std::string();
  std::string_view t = hasta_nul(texto);
  // Position (0-based) just after the (n-1)-th separator.
  size_t desde = 0;
  for (int k = 1; k < n; ++k) {
    size_t p = t.find(separador, desde);
    if (p == std::string_view::npos) return std::string();
    desde = p + 1;
  }
  size_t hasta = t.find(separador, desde);
  if (hasta == std::string_view::npos) return std::string();
  return std::string(recortar(t.substr(desde, hasta - desde), true, true));
}

std::string CL002_CADENAS::token(std::string texto, std::string separador,
                                 int n) {
  // No field before the first; also keeps n - 1 from overflowing.
  if (n < 1) return std::string();
  int s = buscar_secuencia(separador, texto, n - 1);
  int e = buscar_secuencia(separador, texto, n);
  if (e == 0) return std::string();
  int inicio = (n == 1) ? 1 : s + static_cast<int>(separador.size());
  return quitar_espacios(subcadena(texto, inicio, e - inicio), 0);
}

std::string CL002_CADENAS::reemplazar(std::string texto, std::string buscado,
                                      std::string reemplazo) {
  if (texto.empty() || buscado.empty() || buscado.size() > texto.size()) {
    return texto;
  }
  return Reemplazador(buscado, reemplazo).ejecutar(texto);
}

std::string CL002_CADENAS::conver_ab(std::string texto, int modo) {
  std::string resultado(hasta_nul(texto));
  for (char& c : resultado) {
    if (modo == 1) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    } else if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return resultado;
}
