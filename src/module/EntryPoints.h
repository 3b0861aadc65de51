#pragma once

// The entry points a host finds in libkorva_sup050.so by name. Each returns 0 on success and
// otherwise a negative status, with the failure's text in KorvaLastError(); none lets an
// exception out. The host creates its QApplication before it loads the module.
#define KORVA_ENTRY_POINT __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

// Hands the host's session (korva_session_handle's result) over to the module.
KORVA_ENTRY_POINT int DBSync(void *unused1, void *session, void *unused3);
// Opens a report window: with `modal` nonzero, returns when it has closed.
KORVA_ENTRY_POINT int Ex_F_RAnaliticoCompra(void *unused, unsigned char modal);
// Releases the module-wide objects; call it before unloading. A second call does nothing.
KORVA_ENTRY_POINT int LibExit(void);
// The text of the last failure that went back to the host ("" when none), UTF-8.
KORVA_ENTRY_POINT const char *KorvaLastError(void);
// Runs the report without a window, as korva-host's --report-pdf does; argv holds the options
// (argv[0] is the first option, not a program name). Returns the exit status (130 or 143 when
// SIGINT or SIGTERM stopped it); -1, with KorvaLastError, when it could not start, as for an
// argument that is not UTF-8 text.
KORVA_ENTRY_POINT int KorvaReportPdf(int argc, const char *const *argv);

// Receives one line of KorvaCheck's report (UTF-8, no line break) and the caller's context.
typedef void (*KorvaCheckLineFn)(const char *line, void *context);
// Checks the suite's server for the module, as korva-host --check does: logs in as the module's
// own login does (NULL or "" for server, user or password: the installation settings'), takes the
// role, has the server look at every statement of the module without running it and calls the
// server objects that have no effect. Hands each line to `line`. Returns 0 when every line is
// "ok", 1 when any is not (a refused login or role is one line), -1 with KorvaLastError when it
// could not start. See docs/ORACLE.md for the lines.
KORVA_ENTRY_POINT int KorvaCheck(const char *server, const char *user, const char *password, KorvaCheckLineFn line,
                                 void *context);

#ifdef __cplusplus
}
#endif
