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
        console.log(`${basename(file)}:${error.startLine}:${error.startColumn}: ${error.message}`);
    }
}
process.exit(failed ? 1 : 0);
