// core_file.mjs: writes the page's module file, the loader followed by the module's code,
// which starts compiling as soon as the file has run, while the page's other scripts load.
// A page opened from the disk can fetch nothing, so the code travels inside the file.
// Usage: node web/core_file.mjs LOADER WASM OUT
import { readFileSync, writeFileSync } from 'node:fs';

const [loader, wasm, out] = process.argv.slice(2);
const code = readFileSync(wasm).toString('base64');
writeFileSync(out, `${readFileSync(loader, 'utf8')}
// The player's code, compiled once for every play of the page (each play instantiates it).
var lecternCoreCode = typeof WebAssembly === 'object'
  ? WebAssembly.compile((() => {
    const text = atob('${code}');
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
    return bytes;
  })())
  : Promise.reject(new Error('this browser runs no WebAssembly'));
`);
