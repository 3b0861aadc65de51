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

// Where a query nested in parentheses fails, the grammar backs out of it and reports the
// enclosing query instead (its FROM). So each nested query of a failing text is read on its own,
// everything around it blanked (line breaks kept, so lines and columns stay), and one that fails
// gives its own errors and is then read, in the enclosing text, as a query that cannot fail.
const nestedStart = /\(\s*(SELECT|WITH)\b/iy;

// [open, close] of each outermost parenthesised query; close is the text's end when it has none.
function nestedQueries(text) {
    const spans = [];
    for (let i = 0; i < text.length; i++) {
        if (text[i] === "'" || text[i] === '"') {
            const end = text.indexOf(text[i], i + 1);
            i = end < 0 ? text.length : end;
            continue;
        }
        nestedStart.lastIndex = i;
        if (text[i] !== '(' || !nestedStart.test(text))
            continue;
        let depth = 0;
        let close = text.length;
        for (let j = i; j < text.length; j++) {
            if (text[j] === "'" || text[j] === '"') {
                const end = text.indexOf(text[j], j + 1);
                j = end < 0 ? text.length : end;
            } else if (text[j] === '(') {
                depth++;
            } else if (text[j] === ')' && --depth === 0) {
                close = j;
                break;
            }
        }
        spans.push([i, close]);
        i = close;
    }
    return spans;
}

const blank = (piece) => piece.replace(/[^\n]/g, ' ');

// The text with only the inside of [open, close] kept.
function alone(text, [open, close]) {
    return blank(text.slice(0, open + 1)) + text.slice(open + 1, close) + blank(text.slice(close));
}

// The inside of [open, close] as a query that cannot fail, its words where its own began.
function neutral(text, [open, close]) {
    const inside = blank(text.slice(open + 1, close)).split('');
    let at = text.slice(open + 1, close).search(/\S/);
    for (const word of ['SELECT', '1', 'FROM', 'DUAL']) {
        while (inside.slice(at, at + word.length).some((c) => c !== ' '))
            at++;
        inside.splice(at, word.length, ...word);
        at += word.length + 1;
    }
    return text.slice(0, open + 1) + inside.join('').slice(0, close - open - 1) + text.slice(close);
}

function errors(text) {
    const found = parser.validate(text);
    if (found.length === 0)
        return found;
    const nested = [];
    let rest = text;
    for (const span of nestedQueries(text)) {
        const own = errors(alone(text, span));
        if (own.length > 0) {
            nested.push(...own);
            rest = neutral(rest, span);
        }
    }
    return nested.length === 0 ? found : [...nested, ...parser.validate(rest)];
}

let failed = false;
for (const file of process.argv.slice(2)) {
    let text;
    try {
        text = readFileSync(file, 'utf8');
    } catch (error) {
        console.error(`${file}: ${error.message}`);
        process.exit(2);
    }
    for (const error of errors(mended(text))) {
        failed = true;
        // The grammar's lists of expected tokens run to thousands of names: the start is enough.
        const message = error.message.length > 160 ? `${error.message.slice(0, 160)}...` : error.message;
        console.log(`${basename(file)}:${error.startLine}:${error.startColumn}: ${message}`);
    }
}
process.exit(failed ? 1 : 0);
