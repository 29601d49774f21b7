// The switch between mensajes' two forms, which entrar turns. Not installed.
#ifndef NOMINA_CONTEXT_INTERNAL_FORMA_CGI_H
#define NOMINA_CONTEXT_INTERNAL_FORMA_CGI_H

namespace nomina::detail {

// Called by entrar when it takes the CGI form: from then on mensajes
// escapes its text for the page (see mensajes).
void tomar_forma_cgi();

}  // namespace nomina::detail

#endif  // NOMINA_CONTEXT_INTERNAL_FORMA_CGI_H
