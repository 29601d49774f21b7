// Feeds arbitrary bytes to the converter as an extract, file in and
// document out, and checks what must always hold: the conversion is done
// (or refused, writing nothing, when the bytes are not text), the document
// is well-formed XML that the schema accepts (libxml2), and it holds one
// employee element per employee the summary counts. Any crash,
// sanitizer report or broken property stops it.
//
// Built with small blocks and without threads, so that short inputs cross
// block boundaries and hold lines long enough to be read in pieces.
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlschemas.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "genera_xml.h"

namespace {

std::string directorio, origen, destino;
xmlSchemaPtr esquema = nullptr;
xmlSchemaValidCtxtPtr validador = nullptr;

void exigir(bool condicion) {
  if (!condicion) std::abort();
}

// libxml2's messages are not wanted: a failure is seen in the results.
void callar(void*, const char*, ...) {}

void limpiar() {
  unlink(origen.c_str());
  unlink(destino.c_str());
  rmdir(directorio.c_str());
  xmlSchemaFreeValidCtxt(validador);
  xmlSchemaFree(esquema);
  xmlCleanupParser();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char plantilla[] = "/tmp/conversor_fuzz.XXXXXX";
  exigir(mkdtemp(plantilla) != nullptr);
  directorio = plantilla;
  origen = directorio + "/extracto.txt";
  destino = directorio + "/empleados.xml";
  xmlInitParser();
  xmlSetGenericErrorFunc(nullptr, callar);
  xmlSchemaParserCtxtPtr lector = xmlSchemaNewParserCtxt(ESQUEMA_XML);
  esquema = xmlSchemaParse(lector);
  xmlSchemaFreeParserCtxt(lector);
  exigir(esquema != nullptr);
  validador = xmlSchemaNewValidCtxt(esquema);
  xmlSchemaSetValidErrors(validador, callar, callar, nullptr);
  std::atexit(limpiar);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t largo) {
  {
    std::ofstream f(origen, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(datos),
            static_cast<std::streamsize>(largo));
    exigir(static_cast<bool>(f));
  }
  Resumen resumen;
  unlink(destino.c_str());
  const Estado estado = genera_xml(origen, destino, &resumen);
  // What is not text is refused, and nothing is written.
  if (estado == kNoEsTexto) {
    exigir(access(destino.c_str(), F_OK) != 0);
    return 0;
  }
  exigir(estado == kHecho || estado == kSinRegistros);

  std::ifstream f(destino, std::ios::binary);
  const std::string documento((std::istreambuf_iterator<char>(f)),
                              std::istreambuf_iterator<char>());
  xmlDocPtr doc = xmlReadMemory(
      documento.data(), static_cast<int>(documento.size()), "d.xml", nullptr,
      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  exigir(doc != nullptr);  // well-formed
  exigir(xmlSchemaValidateDoc(validador, doc) == 0);
  std::uint64_t empleados = 0;
  xmlNodePtr empresa = xmlLastElementChild(xmlDocGetRootElement(doc));
  for (xmlNodePtr e = xmlFirstElementChild(empresa); e != nullptr;
       e = xmlNextElementSibling(e)) {
    ++empleados;
  }
  exigir(empleados == resumen.empleados);
  xmlFreeDoc(doc);
  return 0;
}
