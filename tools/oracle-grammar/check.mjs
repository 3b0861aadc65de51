// Reads Oracle statements and prints every syntax error the PL/SQL grammar finds in them.
// Usage: node check.cjs FILE...   Each file holds one statement; its name names it.
// Prints one line per error, "NAME:LINE:COLUMN: message", and exits 1 when there is any,
// 2 when a file cannot be read.
import { readFileSync } from 'node:fs';
import { basename } from 'node:path';
import { PLSQL } from 'dt-sql-parser';

// Where the grammar is narrower than Oracle, the text is mended before it is read. Each mend
// keeps every other character in its place, so errors keep their line and column.
//
// The grammar's SET ROLE has no IDENTIFIED BY clause; Oracle's has. The clause is blanked when
// it is the statement's last and its password one name or one quoted name.
const roleWithPassword = /^(\s*SET\s+ROLE\s+\w+\s+)(IDENTIFIED\s+BY\s+(?:\w+|"[^"]*"))(\s*;?\s*)$/is;
// The grammar's lexer makes E, G, H, K, M, P and T size and time units only ("SIZE 10 M"),
// while Oracle also takes them as names: such a lone letter outside quotes is read as Z.
const unitLetter = /(?<![\w$#:])[EGHKMPT](?![\w$#])/gi;
const quoted = /('(?:[^']|'')*'|"[^"]*")/;

function mended(text) {
    const role = roleWithPassword.exec(text);
    if (role)
        return role[1] + ' '.repeat(role[2].length) + role[3];
    return text
        .split(quoted)
        .map((piece, i) => (i % 2 === 1 ? piece : piece.replace(unitLetter, (l) => (l === l.toUpperCase() ? 'Z' : 'z'))))
        .join('');
}

const parser = new PLSQL();
let failed = false;
for (const file of process.argv.slice(2)) {
    let text;
    try {
        text = readFileSync(file, 'utf8');
    } catch (error) {
        console.error(`${file}: ${error.message}`);
        process.exit(2);
    }
    for (const error of parser.validate(mended(text))) {
        failed = true;
        // The grammar's lists of expected tokens run to thousands of names: the start is enough.
        const message = error.message.length > 160 ? `${error.message.slice(0, 160)}...` : error.message;
        console.log(`${basename(file)}:${error.startLine}:${error.startColumn}: ${message}`);
    }
}
process.exit(failed ? 1 : 0);
