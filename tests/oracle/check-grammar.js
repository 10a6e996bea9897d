// Parses statements with the public PL/SQL grammar (antlr4ts-sql): reads
// them from standard input, each ended by a line holding "/" alone, and
// prints every statement the grammar rejects. Exit status 1 when any is
// rejected or when nothing was read.
'use strict';
const { CharStreams, CommonTokenStream } = require('antlr4ts');
// The package's index fails to load: its modules are taken directly.
const grammar = 'antlr4ts-sql/dist/src/grammar-output/plsql/';
const { PlSqlLexer } = require(grammar + 'PlSqlLexer');
const { PlSqlParser } = require(grammar + 'PlSqlParser');
const { CaseChangingStream } = require('antlr4ts-sql/dist/src/models/CaseChangingStream');

function errorsOf(sql) {
  const errors = [];
  const listener = { syntaxError: (recognizer, symbol, line, column, message) => errors.push(`${line}:${column} ${message.slice(0, 160)}`) };
  const lexer = new PlSqlLexer(new CaseChangingStream(CharStreams.fromString(sql), true));
  lexer.removeErrorListeners();
  lexer.addErrorListener(listener);
  const parser = new PlSqlParser(new CommonTokenStream(lexer));
  parser.removeErrorListeners();
  parser.addErrorListener(listener);
  parser.sql_script();
  return errors;
}

const input = require('fs').readFileSync(0, 'utf8');
const statements = [];
let current = [];
for (const line of input.split('\n')) {
  if (line.trim() === '/') {
    statements.push(current.join('\n'));
    current = [];
  } else {
    current.push(line);
  }
}
let rejected = 0;
for (const sql of statements) {
  const errors = errorsOf(sql);
  if (errors.length > 0) {
    rejected++;
    console.log(`REJECTED:\n${sql}\n  ${errors.join('\n  ')}\n`);
  }
}
console.log(`${statements.length} statements, ${rejected} rejected`);
process.exit(statements.length === 0 || rejected > 0 ? 1 : 0);
