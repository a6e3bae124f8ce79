// What the page gives people as files: a download of any data under a name, the date and time
// as names and records write them, and a PNG picture of the board.

/** The date and time of `date`: year, month and day joined by dateSeparator, then `middle`,
 *  then hours, minutes and seconds joined by timeSeparator. */
export function timestamp(date, dateSeparator, middle, timeSeparator) {
  const two = (n) => String(n).padStart(2, "0");
  return [date.getFullYear(), two(date.getMonth() + 1), two(date.getDate())].join(dateSeparator) + middle +
    [two(date.getHours()), two(date.getMinutes()), two(date.getSeconds())].join(timeSeparator);
}

/** Offers the blob to the browser as a download named `name`. */
export function download(blob, name) {
  const link = document.createElement("a");
  link.href = URL.createObjectURL(blob);
  link.download = name;
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 10000);
}

/** A PNG picture, `side` pixels square, of the board's <svg> as drawn (stones, marks,
 *  coordinates), its colours taken from the page's style, without the cursor and the click
 *  targets; null when the browser cannot draw it. */
export async function boardPicture(svg, side) {
  const copy = svg.cloneNode(true);
  const properties = ["fill", "stroke", "stroke-width", "stroke-dasharray", "stroke-linecap", "opacity",
    "font-size", "font-family", "font-weight", "text-anchor", "dominant-baseline", "visibility", "display"];
  const originals = [svg, ...svg.querySelectorAll("*")];
  const copies = [copy, ...copy.querySelectorAll("*")];
  originals.forEach((element, i) => {
    const style = getComputedStyle(element);
    copies[i].setAttribute("style", properties.map((name) => `${name}:${style.getPropertyValue(name)}`).join(";"));
  });
  for (const element of copy.querySelectorAll(".targets, .cursor")) element.remove();
  copy.setAttribute("width", String(side));
  copy.setAttribute("height", String(side));
  const url = URL.createObjectURL(new Blob([new XMLSerializer().serializeToString(copy)], { type: "image/svg+xml" }));
  try {
    const image = new Image();
    image.src = url;
    await image.decode();
    const canvas = document.createElement("canvas");
    canvas.width = canvas.height = side;
    canvas.getContext("2d").drawImage(image, 0, 0, side, side);
    return await new Promise((resolve) => canvas.toBlob(resolve, "image/png"));
  } catch {
    return null;
  } finally {
    URL.revokeObjectURL(url);
  }
}
