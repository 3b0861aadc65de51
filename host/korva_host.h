/* The host side of the report module: open a database session and hand it to the module's
 * DBSync. Plain C, so that any host program can use it. */
#ifndef KORVA_HOST_H
#define KORVA_HOST_H

#ifdef __cplusplus
extern "C" {
#endif

typedef struct KorvaSession KorvaSession;

/* server: "sqlite:<folder>", "postgresql://...", "oracle:<connect string>" or "odbc:<dsn>".
 * Returns NULL on failure; korva_host_last_error() then says why (never with the password). */
KorvaSession *korva_session_open(const char *server, const char *user, const char *password,
                                 const char *session_name /* NULL means "Default" */);
/* What DBSync's second argument takes; valid until the session is closed. */
void *korva_session_handle(KorvaSession *session);
/* Runs Oracle text through the dialect adapter; 0 on success, -1 on failure. */
int korva_session_exec(KorvaSession *session, const char *sql);
/* Closes the session; NULL does nothing. */
void korva_session_close(KorvaSession *session);
/* The text of the last failure of this API on the calling thread ("" when none), UTF-8. */
const char *korva_host_last_error(void);

#ifdef __cplusplus
}
#endif

#endif
