// core_file.mjs: writes the page's module file, the loader followed by the module's code,
// which starts compiling as soon as the file has run, while the page's other scripts load.
// A page opened from the disk can fetch nothing, so the code travels inside the file: as a
// string of one character a byte, which gzip compresses about as well as the code itself
// (base64 took a third more, its groups of 6 bits hiding the code's repeats). The file is
// UTF-8 and starts with a byte order mark, which a browser obeys whatever a server says.
// Usage: node web/core_file.mjs LOADER WASM OUT (LOADER minified already)
import { readFileSync, writeFileSync } from 'node:fs';

const [loader, wasm, out] = process.argv.slice(2);
const escapes = { 0: '\\0', 10: '\\n', 13: '\\r', 39: "\\'", 92: '\\\\' };
const bytes = readFileSync(wasm);
let code = '';
for (let i = 0; i < bytes.length; i++) {
  const b = bytes[i];
  // A NUL before a digit would read as an octal escape.
  if (b === 0 && bytes[i + 1] >= 0x30 && bytes[i + 1] <= 0x39) code += '\\x00';
  else code += escapes[b] ?? String.fromCharCode(b);
}
writeFileSync(out, `\ufeff${readFileSync(loader, 'utf8').trim()}
// The player's code, compiled once for every play of the page (each play instantiates it).
var lecternCoreCode = typeof WebAssembly === 'object'
  ? WebAssembly.compile((() => {
    const text = '${code}';
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
    return bytes;
  })())
  : Promise.reject(new Error('this browser runs no WebAssembly'));
`);
