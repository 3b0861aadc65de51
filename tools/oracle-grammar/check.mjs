// Reads Oracle statements and prints every syntax error the PL/SQL grammar finds in them.
// Usage: node check.cjs FILE...   Each file holds one statement; its name names it.
// Prints one line per error, "NAME:LINE:COLUMN: message", and exits 1 when there is any,
// 2 when a file cannot be read.
import { readFileSync } from 'node:fs';
import { basename } from 'node:path';
import { PLSQL } from 'dt-sql-parser';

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
    for (const error of parser.validate(text)) {
        failed = true;
        // The grammar's lists of expected tokens run to thousands of names: the start is enough.
        const message = error.message.length > 160 ? `${error.message.slice(0, 160)}...` : error.message;
        console.log(`${basename(file)}:${error.startLine}:${error.startColumn}: ${message}`);
    }
}
process.exit(failed ? 1 : 0);
