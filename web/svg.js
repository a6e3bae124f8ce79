// Drawing in SVG: the one helper the board and the chart build their pictures with.
const SVG = "http://www.w3.org/2000/svg";

/** A new SVG element `name` with the given attributes, appended to `parent` when one is given. */
export function svgElement(name, attributes, parent) {
  const node = document.createElementNS(SVG, name);
  for (const [key, value] of Object.entries(attributes)) node.setAttribute(key, value);
  if (parent) parent.appendChild(node);
  return node;
}
