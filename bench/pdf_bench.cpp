// Payslip pages through CL007_IMPRESION and through libharu's own calls.
//
// BM_Recibos_*: a payslip-like page printed N times into one document: a
// noisy PNG logo, 36 lines of text (24 of them with an amount right-aligned
// on a column), four hairlines and two grey bars; then the document is
// written. Once through the class and once through libharu's own calls, the
// logo loaded once and the same compression, as a program would write it by
// hand. Reports pages per second (items_per_second) and the size of the file
// (bytes). bench/pdf.sh runs the 10,000-page cases alone to measure the peak
// memory of each.
//
// BM_Recibo_*: the payslip as a payroll run makes it, one document per
// payslip: the document information, the logo and the page, in two embedded
// TrueType fonts (DejaVu Sans and its bold) or in the standard Helvetica,
// through the class and through libharu's own calls interleaved in the same
// benchmark (comparar.h): "razon" is class / libharu. libharu's calls make
// each document as a program would by hand, loading its fonts and its logo
// for each (BM_Recibo_ContraLibharu), or keep one libharu handle for all the
// documents with HPDF_NewDoc, the fonts loaded once (..._UnManejador).
// BM_ReciboDocumentos/N/F makes N payslip documents through the class only,
// in Helvetica (F 0) or the TrueType fonts (F 1), for bench/pdf.sh to
// compare peak memory at ten times as many documents.
#include <benchmark/benchmark.h>
#include <hpdf.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "comparar.h"
#include "nomina/pdf/impresion.h"
#include "support/png_prueba.h"

namespace {

const std::string& carpeta() {
  static const std::string c = [] {
    char plantilla[] = "/tmp/pdf_bench_XXXXXX";
    const char* hecha = mkdtemp(plantilla);
    return std::string(hecha != nullptr ? hecha : "/tmp");
  }();
  return c;
}

// A 200 x 100 RGB logo whose noise keeps deflate from doing much (about
// 40 KB).
const std::string& logo() {
  static const std::string ruta = [] {
    const std::string r = carpeta() + "/logo.png";
    FormaPng forma;
    forma.ruido = 48;
    escribir_png(r, 200, 100, forma);
    return r;
  }();
  return ruta;
}

const std::string kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const std::string kSansNegrita =
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

long tamano_de(const std::string& ruta) {
  struct stat st;
  return stat(ruta.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

// The texts of a page: the employee's number changes from page to page.
struct Linea {
  std::string texto, importe;
};

std::vector<Linea> lineas_de(int empleado) {
  std::vector<Linea> l;
  const std::string n = std::to_string(100000 + empleado);
  l.push_back({"Construcciones del Baj\xC3\xADo, S.A. de C.V.", ""});
  l.push_back({"RFC CBA010203XY4   Le\xC3\xB3n, Guanajuato", ""});
  l.push_back({"RECIBO DE N\xC3\x93MINA  -  Quincena 01/2024", ""});
  l.push_back({"Empleado: " + n +
                   "  Mar\xC3\xAD"
                   "a Jos\xC3\xA9 Ib\xC3\xA1\xC3\xB1"
                   "ez N\xC3\xBA\xC3\xB1"
                   "ez",
               ""});
  l.push_back({"CURP: IANM850412MGTBXR09   NSS: 12345678901", ""});
  l.push_back(
      {"Periodo: 01/01/2024 al 15/01/2024   Puesto: Jefa de almac\xC3\xA9n",
       ""});
  l.push_back({"Percepciones", ""});
  l.push_back({"Deducciones", ""});
  for (int i = 0; i < 24; ++i)
    l.push_back({"P0" + std::to_string(10 + i) +
                     "  Concepto de n\xC3\xB3mina " + std::to_string(i),
                 std::to_string(1 + (empleado * 7 + i * 131) % 9) + "," +
                     std::to_string(100 + i * 37 % 900) + ".50"});
  l.push_back({"Neto a pagar:", ""});
  l.push_back(
      {"(SIETE MIL CUATROCIENTOS SESENTA Y NUEVE PESOS 50/100 M.N.)", ""});
  l.push_back({"Firma de conformidad del empleado", ""});
  l.push_back(
      {"Recib\xC3\xAD de conformidad el importe neto de este recibo.", ""});
  return l;
}

void pagina_con_la_clase(CL007_IMPRESION& pdf, const std::vector<Linea>& l,
                         const std::string& negrita = "Helvetica-Bold") {
  pdf.agregar_pagina();
  pdf.imprimir_imagen(logo(), 1, 100, 50, 492, 722);
  pdf.imprimir_linea(2, 20, 0, 480, 0, 1, 16, 3);
  pdf.imprimir_texto(l[0].texto, 2, 24, 1, negrita, 14);
  pdf.imprimir_texto(l[1].texto, 2, 24, 2, "", 0);
  pdf.imprimir_linea(2, 20, 0, 480, 0, 4, 16, 3);
  pdf.imprimir_texto(l[2].texto, 2, 24, 4, negrita, 0);
  for (int i = 3; i < 6; ++i)
    pdf.imprimir_texto(l[i].texto, 2, 20, i + 3, "", 0);
  float linea = 10;
  for (int i = 6; i < 8; ++i) {
    pdf.imprimir_texto(l[i].texto, 2, 20, linea, negrita, 0);
    pdf.imprimir_linea(2, 20, 0, 592, 0, linea, 0, -3);
    ++linea;
    for (int k = 0; k < 12; ++k) {
      const Linea& c = l[8 + (i - 6) * 12 + k];
      pdf.imprimir_texto(c.texto, 2, 30, linea, "", 8);
      pdf.imprimir_derecha(c.importe, 2, 580, linea, "", 8);
      ++linea;
    }
  }
  for (int i = 32; i < 36; ++i) {
    pdf.imprimir_texto(l[i].texto, 2, 20, linea, "", 0);
    linea += 1.5f;
  }
  pdf.imprimir_linea(2, 200, 0, 412, 0, linea, 0, 12);
  pdf.imprimir_linea(2, 20, 0, 592, 0, linea + 1, 0, 0);
}

// The same page through libharu's calls; the caller converts the texts to
// Windows-1252, measures the amounts and keeps the positions itself.
struct Libharu {
  HPDF_Doc doc;
  HPDF_Font normal, negrita;
  HPDF_Image logo;
};

void texto(HPDF_Page p, HPDF_Font f, float t, float x, float y,
           const std::string& s) {
  HPDF_Page_SetFontAndSize(p, f, t);
  HPDF_Page_BeginText(p);
  HPDF_Page_TextOut(p, x, y, s.c_str());
  HPDF_Page_EndText(p);
}

void linea(HPDF_Page p, float grosor, float x1, float x2, float y) {
  const float gris = grosor == 0 ? 0 : 0.9f;
  HPDF_Page_SetRGBStroke(p, gris, gris, gris);
  HPDF_Page_SetLineWidth(p, grosor);
  HPDF_Page_MoveTo(p, x1, y);
  HPDF_Page_LineTo(p, x2, y);
  HPDF_Page_Stroke(p);
}

std::string a_1252(const std::string& s) {
  std::string r;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const unsigned char b = static_cast<unsigned char>(s[i]);
    if (b == 0xC3 && i + 1 < s.size())
      r.push_back(static_cast<char>(static_cast<unsigned char>(s[++i]) + 0x40));
    else
      r.push_back(static_cast<char>(b));
  }
  return r;
}

// The texts go to libharu in the fonts' encoding: Windows-1252 for the
// standard fonts, UTF-8 (as they are) for the TrueType ones.
void pagina_con_libharu(const Libharu& h, const std::vector<Linea>& l,
                        bool utf8 = false) {
  auto a_1252 = [utf8](const std::string& s) { return utf8 ? s : ::a_1252(s); };
  HPDF_Page p = HPDF_AddPage(h.doc);
  HPDF_Page_SetSize(p, HPDF_PAGE_SIZE_LETTER, HPDF_PAGE_PORTRAIT);
  auto y = [](float n, float tamano) {
    return 772 - 10 * n - (n - 1) - tamano;
  };
  HPDF_Page_DrawImage(p, h.logo, 492, 722, 100, 50);
  linea(p, 16, 20, 480, y(1, 0) + 3);
  texto(p, h.negrita, 14, 24, y(1, 4), a_1252(l[0].texto));
  texto(p, h.normal, 10, 24, y(2, 4), a_1252(l[1].texto));
  linea(p, 16, 20, 480, y(4, 4) + 3);
  texto(p, h.negrita, 10, 24, y(4, 4), a_1252(l[2].texto));
  for (int i = 3; i < 6; ++i)
    texto(p, h.normal, 10, 20, y(i + 3, 4), a_1252(l[i].texto));
  float n = 10;
  for (int i = 6; i < 8; ++i) {
    texto(p, h.negrita, 10, 20, y(n, 4), a_1252(l[i].texto));
    linea(p, 0, 20, 592, y(n, 4) - 3);
    ++n;
    for (int k = 0; k < 12; ++k) {
      const Linea& c = l[8 + (i - 6) * 12 + k];
      texto(p, h.normal, 8, 30, y(n, 4), a_1252(c.texto));
      const float ancho = HPDF_Page_TextWidth(p, c.importe.c_str());
      texto(p, h.normal, 8, 580 - ancho, y(n, 4), c.importe);
      ++n;
    }
  }
  for (int i = 32; i < 36; ++i) {
    texto(p, h.normal, 10, 20, y(n, 4), a_1252(l[i].texto));
    n += 1.5f;
  }
  linea(p, 0, 200, 412, y(n, 4) + 12);
  linea(p, 0, 20, 592, y(n + 1, 4));
}

void BM_Recibos_Clase(benchmark::State& state) {
  const int paginas = static_cast<int>(state.range(0));
  const std::string salida = carpeta() + "/clase.pdf";
  for (auto _ : state) {
    CL007_IMPRESION pdf;
    pdf.abrir_documento(0, 0, 1, "Helvetica", 10, salida);
    for (int i = 0; i < paginas; ++i) pagina_con_la_clase(pdf, lineas_de(i));
    pdf.cerrar_documento();
    if (!pdf.guardado || pdf.fallos != 0)
      state.SkipWithError(pdf.mensaje.c_str());
  }
  state.SetItemsProcessed(state.iterations() * paginas);
  state.counters["bytes"] = static_cast<double>(tamano_de(salida));
}
BENCHMARK(BM_Recibos_Clase)
    ->Arg(100)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);

void recibos_libharu(benchmark::State& state, HPDF_UINT compresion) {
  const int paginas = static_cast<int>(state.range(0));
  const std::string salida = carpeta() + "/libharu.pdf";
  for (auto _ : state) {
    Libharu h{};
    h.doc = HPDF_New(nullptr, nullptr);
    HPDF_SetCompressionMode(h.doc, compresion);
    h.normal = HPDF_GetFont(h.doc, "Helvetica", "WinAnsiEncoding");
    h.negrita = HPDF_GetFont(h.doc, "Helvetica-Bold", "WinAnsiEncoding");
    h.logo = HPDF_LoadPngImageFromFile(h.doc, logo().c_str());
    for (int i = 0; i < paginas; ++i) pagina_con_libharu(h, lineas_de(i));
    if (HPDF_SaveToFile(h.doc, salida.c_str()) != HPDF_OK)
      state.SkipWithError("HPDF_SaveToFile");
    HPDF_Free(h.doc);
  }
  state.SetItemsProcessed(state.iterations() * paginas);
  state.counters["bytes"] = static_cast<double>(tamano_de(salida));
}

void BM_Recibos_Libharu(benchmark::State& state) {
  recibos_libharu(state, HPDF_COMP_ALL);
}
BENCHMARK(BM_Recibos_Libharu)
    ->Arg(100)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);

// For reference: libharu without compression.
void BM_Recibos_LibharuSinComprimir(benchmark::State& state) {
  recibos_libharu(state, HPDF_COMP_NONE);
}
BENCHMARK(BM_Recibos_LibharuSinComprimir)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);

// ---- One document per payslip

// The document information of employee n's payslip, in Latin-1 or UTF-8 as
// a program has it: accented, and all within PDFDocEncoding.
std::string titulo_de(int empleado) {
  return "Recibo de n\xC3\xB3mina 2024-01, empleado " +
         std::to_string(100000 + empleado);
}
const char kAutor[] = "Construcciones del Baj\xC3\xADo, S.A. de C.V.";

bool recibo_con_la_clase(const std::string& salida, int empleado,
                         bool truetype) {
  CL007_IMPRESION pdf;
  pdf.abrir_documento(0, 0, 1, truetype ? kSans : "Helvetica", 10, salida);
  pdf.informacion_documento(titulo_de(empleado), kAutor, "pdf_bench");
  pagina_con_la_clase(pdf, lineas_de(empleado),
                      truetype ? kSansNegrita : "Helvetica-Bold");
  pdf.cerrar_documento();
  return pdf.guardado && pdf.fallos == 0;
}

// libharu's calls for the same document, in the handle given (new for each
// document, or one kept across documents with HPDF_NewDoc, whose fonts are
// loaded once). The information goes in as Latin-1 bytes, which libharu
// writes as they are.
struct ManejadorLibharu {
  HPDF_Doc doc = nullptr;
  std::string normal, negrita;  // the TrueType fonts' names in the handle
};

bool recibo_con_libharu(ManejadorLibharu& m, const std::string& salida,
                        int empleado, bool truetype) {
  Libharu h{};
  h.doc = m.doc;
  HPDF_SetCompressionMode(h.doc, HPDF_COMP_ALL);
  if (truetype) {
    if (m.normal.empty()) {
      HPDF_UseUTFEncodings(h.doc);
      m.normal = HPDF_LoadTTFontFromFile(h.doc, kSans.c_str(), HPDF_TRUE);
      m.negrita =
          HPDF_LoadTTFontFromFile(h.doc, kSansNegrita.c_str(), HPDF_TRUE);
    }
    h.normal = HPDF_GetFont(h.doc, m.normal.c_str(), "UTF-8");
    h.negrita = HPDF_GetFont(h.doc, m.negrita.c_str(), "UTF-8");
  } else {
    h.normal = HPDF_GetFont(h.doc, "Helvetica", "WinAnsiEncoding");
    h.negrita = HPDF_GetFont(h.doc, "Helvetica-Bold", "WinAnsiEncoding");
  }
  h.logo = HPDF_LoadPngImageFromFile(h.doc, logo().c_str());
  HPDF_SetInfoAttr(h.doc, HPDF_INFO_TITLE, a_1252(titulo_de(empleado)).c_str());
  HPDF_SetInfoAttr(h.doc, HPDF_INFO_AUTHOR, a_1252(kAutor).c_str());
  HPDF_SetInfoAttr(h.doc, HPDF_INFO_CREATOR, "pdf_bench");
  const std::time_t ahora = std::time(nullptr);
  std::tm t{};
  localtime_r(&ahora, &t);
  HPDF_Date fecha{};
  fecha.year = t.tm_year + 1900;
  fecha.month = t.tm_mon + 1;
  fecha.day = t.tm_mday;
  fecha.hour = t.tm_hour;
  fecha.minutes = t.tm_min;
  fecha.seconds = std::min(t.tm_sec, 59);
  fecha.ind = ' ';
  HPDF_SetInfoDateAttr(h.doc, HPDF_INFO_CREATION_DATE, fecha);
  pagina_con_libharu(h, lineas_de(empleado), truetype);
  return HPDF_SaveToFile(h.doc, salida.c_str()) == HPDF_OK;
}

// state.range(0): 1 in the TrueType fonts, 0 in Helvetica.
void BM_Recibo_ContraLibharu(benchmark::State& state) {
  const bool truetype = state.range(0) == 1;
  const std::string clase = carpeta() + "/recibo_clase.pdf";
  const std::string libharu = carpeta() + "/recibo_libharu.pdf";
  int empleado = 0;
  bool bien = true;
  comparar(
      state,
      [&] {
        bien = recibo_con_la_clase(clase, ++empleado, truetype) && bien;
        return empleado;
      },
      [&] {
        ManejadorLibharu m;
        m.doc = HPDF_New(nullptr, nullptr);
        bien = recibo_con_libharu(m, libharu, empleado, truetype) && bien;
        HPDF_Free(m.doc);
        return empleado;
      });
  if (!bien) state.SkipWithError("un recibo no se escribio");
  state.counters["bytes_clase"] = static_cast<double>(tamano_de(clase));
  state.counters["bytes_libharu"] = static_cast<double>(tamano_de(libharu));
}
BENCHMARK(BM_Recibo_ContraLibharu)->Arg(1)->Arg(0);

void BM_Recibo_ContraLibharuUnManejador(benchmark::State& state) {
  const bool truetype = state.range(0) == 1;
  const std::string clase = carpeta() + "/recibo_clase.pdf";
  const std::string libharu = carpeta() + "/recibo_libharu.pdf";
  ManejadorLibharu m;
  m.doc = HPDF_New(nullptr, nullptr);
  int empleado = 0;
  bool bien = true;
  comparar(
      state,
      [&] {
        bien = recibo_con_la_clase(clase, ++empleado, truetype) && bien;
        return empleado;
      },
      [&] {
        HPDF_NewDoc(m.doc);
        bien = recibo_con_libharu(m, libharu, empleado, truetype) && bien;
        return empleado;
      });
  HPDF_Free(m.doc);
  if (!bien) state.SkipWithError("un recibo no se escribio");
}
BENCHMARK(BM_Recibo_ContraLibharuUnManejador)->Arg(1)->Arg(0);

// N payslip documents through the class alone: state.range(1) 1 in the
// TrueType fonts, 0 in Helvetica.
void BM_ReciboDocumentos(benchmark::State& state) {
  const int documentos = static_cast<int>(state.range(0));
  const bool truetype = state.range(1) == 1;
  const std::string salida = carpeta() + "/recibo_clase.pdf";
  for (auto _ : state) {
    for (int i = 0; i < documentos; ++i)
      if (!recibo_con_la_clase(salida, i, truetype))
        state.SkipWithError("un recibo no se escribio");
  }
  state.SetItemsProcessed(state.iterations() * documentos);
}
BENCHMARK(BM_ReciboDocumentos)
    ->Args({1000, 0})
    ->Args({10000, 0})
    ->Args({100, 1})
    ->Args({1000, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  const std::string c = carpeta();
  for (const char* f : {"/logo.png", "/clase.pdf", "/libharu.pdf",
                        "/recibo_clase.pdf", "/recibo_libharu.pdf"})
    std::remove((c + f).c_str());
  rmdir(c.c_str());
  return 0;
}
