// test_vscode.js: the packed VS Code extension's manifest starts lectern-kit lsp, with the
// client from npm pinned and packed in. Usage: node test_vscode.js EXTENSION.vsix
'use strict';
const path = require('path');
const yauzl = require(path.join(__dirname, '../vscode/node_modules/yauzl'));

const failures = [];
function expect(ok, what) {
  if (!ok) failures.push(what);
}

yauzl.open(process.argv[2], { lazyEntries: true }, (err, zip) => {
  if (err) throw err;
  const files = new Map();
  zip.on('entry', (entry) => {
    zip.openReadStream(entry, (e, stream) => {
      if (e) throw e;
      const chunks = [];
      stream.on('data', (c) => chunks.push(c));
      stream.on('end', () => {
        files.set(entry.fileName, Buffer.concat(chunks).toString('utf8'));
        zip.readEntry();
      });
    });
  });
  zip.on('end', () => {
    const manifest = JSON.parse(files.get('extension/package.json'));
    expect(manifest.lecternServer.command === 'lectern-kit', 'the server is not lectern-kit');
    expect(JSON.stringify(manifest.lecternServer.args) === '["lsp"]', 'the server is not started with lsp');
    const client = manifest.dependencies['vscode-languageclient'];
    expect(/^\d+\.\d+\.\d+$/.test(client), `the client is not pinned: ${client}`);
    const packed = files.get('extension/node_modules/vscode-languageclient/package.json');
    expect(packed && JSON.parse(packed).version === client, 'the pinned client is not packed');
    const main = files.get('extension/' + manifest.main.replace(/^\.\//, ''));
    expect(main && main.includes('manifest.lecternServer'), 'the main script does not start the named server');
    expect(files.has('extension/syntaxes/lesson.tmLanguage.json'), 'the grammar is not packed');
    const lesson = manifest.contributes.languages.find((l) => l.id === 'lesson');
    expect(lesson && lesson.extensions.includes('.lesson'), 'no language for .lesson');
    if (failures.length) {
      console.log('FAIL:\n' + failures.join('\n'));
      process.exit(1);
    }
  });
  zip.readEntry();
});
