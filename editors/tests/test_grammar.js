// test_grammar.js: the TextMate grammar, run through vscode-textmate with the Oniguruma
// engine, gives the expected scopes at chosen places of sample.lesson.
'use strict';
const fs = require('fs');
const path = require('path');
const textmate = require('vscode-textmate');
const oniguruma = require('vscode-oniguruma');

const here = __dirname;
const grammarPath = path.join(here, '..', 'textmate', 'lesson.tmLanguage.json');
const wasm = fs.readFileSync(require.resolve('vscode-oniguruma/release/onig.wasm')).buffer;

// [line, column (both from 1), the innermost scope expected there]
const expected = [
  [1, 1, 'comment.line.ampersand.lesson'],
  [2, 1, 'meta.text-line.lesson'],
  [2, 24, 'constant.character.escape.lesson'],
  [2, 27, 'meta.text-line.lesson'],
  [3, 1, 'punctuation.definition.command.lesson'],
  [3, 2, 'keyword.control.lesson'],
  [3, 6, 'constant.numeric.lesson'],
  [3, 10, 'keyword.control.lesson'],
  [3, 13, 'constant.numeric.position.lesson'],
  [3, 20, 'string.unquoted.message.lesson'],
  [3, 43, 'constant.character.escape.lesson'],
  [4, 2, 'keyword.control.lesson'],
  [4, 4, 'string.quoted.double.lesson'],
  [4, 22, 'string.unquoted.message.lesson'],
  [4, 29, 'string.unquoted.message.lesson'],
  [5, 2, 'keyword.control.lesson'],
  [5, 6, 'keyword.control.lesson'],
  [5, 9, 'constant.numeric.position.lesson'],
  [5, 16, 'constant.numeric.lesson'],
  [6, 2, 'keyword.control.lesson'],
];

async function main() {
  await oniguruma.loadWASM(wasm);
  const registry = new textmate.Registry({
    onigLib: Promise.resolve({
      createOnigScanner: (sources) => new oniguruma.OnigScanner(sources),
      createOnigString: (s) => new oniguruma.OnigString(s),
    }),
    loadGrammar: async (scopeName) =>
      scopeName === 'source.lesson'
        ? textmate.parseRawGrammar(fs.readFileSync(grammarPath, 'utf8'), grammarPath)
        : null,
  });
  const grammar = await registry.loadGrammar('source.lesson');
  const lines = fs.readFileSync(path.join(here, 'sample.lesson'), 'utf8').split('\n');
  const scopes = [];  // scopes[line][column]: the scopes of that character, outermost first
  let stack = textmate.INITIAL;
  for (const text of lines) {
    const result = grammar.tokenizeLine(text, stack);
    const row = [];
    for (const token of result.tokens) {
      for (let c = token.startIndex; c < token.endIndex; c++) row[c] = token.scopes;
    }
    scopes.push(row);
    stack = result.ruleStack;
  }
  const wrong = [];
  for (const [line, column, scope] of expected) {
    const got = (scopes[line - 1][column - 1] || []).slice(-1)[0];
    if (got !== scope) wrong.push(`${line}:${column}: ${got}, expected ${scope}`);
  }
  if (wrong.length > 0) {
    console.log('FAIL: scopes differ:\n' + wrong.join('\n'));
    process.exit(1);
  }
}

main().catch((e) => {
  console.log('FAIL: ' + e.stack);
  process.exit(1);
});
