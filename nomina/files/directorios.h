// Checking, listing, emptying and removing directories. Failures are sent
// to `mensajes` as "200: ERROR -> ..." lines and returned as 1 or
// ":: error ::".
//
//   int archivos = 0, subdirectorios = 0;
//   std::string primero = directorio_verificar("/tmp/lote/", &archivos,
//                                              &subdirectorios);
//
// Directory paths END with their separator: an entry's path is the directory
// path followed directly by the entry's name ("/tmp/lote" + "a.txt" is
// "/tmp/lotea.txt"), so a path without it fails on its first entry (an
// empty directory still lists as empty) and nothing beside the directory is
// touched. directorio_vaciar also accepts '\' as the separator.
#ifndef NOMINA_FILES_DIRECTORIOS_H
#define NOMINA_FILES_DIRECTORIOS_H

#include <string>

// 1 when the file can be opened for reading, 0 otherwise (also for a
// directory). No message.
int archivo_existe(std::string ruta);

// Lists `directorio` ("." and ".." skipped): adds the number of files to
// *archivos and of subdirectories to *subdirectorios (it does not reset
// them; a null pointer is skipped). Returns the name of the first
// subdirectory in listing order, the empty text when there is none, or
// ":: error ::" after a 200 message when the directory cannot be opened or
// an entry's status cannot be read (the counters keep what was added).
// Symbolic links count as files, whatever they point to.
std::string directorio_verificar(std::string directorio, int* archivos,
                                 int* subdirectorios);

// Deletes every entry of `directorio` as a file. 0 when all were deleted;
// 1 after a 200 message when the directory cannot be opened or an entry
// cannot be deleted (a subdirectory always fails). Entries already deleted
// stay deleted.
int directorio_eliminar(std::string directorio);

// Removes every file, link and subdirectory below `directorio`, keeping the
// directory itself; '/' and '\' both act as separators. 0 when the tree is
// empty; 1 after a 200 message on the first failure (what was removed before
// stays removed).
//
// Nothing is ever followed: a `directorio` whose own name is a symbolic link
// is refused ("200: ERROR -> No es posible vaciar el directorio: <path>, es
// un enlace simbolico."), though the directories above it may be links.
// Below it the walk goes through directory descriptors (openat with
// O_NOFOLLOW, unlinkat), so a symbolic link is removed as an entry, also one
// that replaces a subdirectory while the tree is being emptied. It stays on
// the directory's own mount: a subdirectory where another file system is
// mounted (a bind mount of the same file system too) is not entered and
// ends the walk ("..., es el punto de montaje de otro sistema de
// archivos.").
//
// The time is linear in the number of entries, the memory in the depth (the
// names of one path); at most 16 listings are open at once, whatever the
// depth: deeper, a directory is opened again through ".." on the way up,
// and the walk fails there if that is no longer the directory it came down
// through (the tree was moved meanwhile).
int directorio_vaciar(std::string directorio);

#endif  // NOMINA_FILES_DIRECTORIOS_H
